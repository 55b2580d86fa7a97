#!/bin/bash
# Checks the examples of a README against the transcripts that run them.
#   readme_examples.sh README.md DIRECTORY
# The terminal view of a transcript NAME in DIRECTORY is NAME.out with the
# lines of NAME.in typed after its prompts ("Tavrin [n]> ", "Inspect [n]: "),
# one line per prompt, as a terminal shows them. Then:
# - every fenced block of the README that holds a "Tavrin [n]> " line is a
#   session: its lines must stand together in one terminal view; a bare
#   prompt that ends it stands for the prompt at which the next line is
#   typed;
# - every fenced block that begins with a numbered message ("720 - ...") must
#   stand in one NAME.err;
# - every line typed in a transcript must stand in some session of the
#   README, so that the transcripts run nothing the README does not show.
# Trailing blanks, the time of the Spent line and the memory figure are not
# compared.
set -u
readme=$1
directory=$2

mask() {
    sed -e 's/[[:space:]]*$//' -e 's/--- Spent: [0-9:.]* ---/--- Spent: <time> ---/' \
        -e 's/^Available memory: .* MiB$/Available memory: <memory> MiB/'
}

prompt='(Tavrin \[[0-9]+\]> |Inspect \[[0-9]+\]: )'

# The terminal view of one transcript on standard output.
view() {
    local typed=() next=0 line rest
    mapfile -t typed < "$1.in"
    while IFS= read -r line || [ -n "$line" ]; do
        rest=$line
        line=
        while [[ $rest =~ $prompt ]]; do
            line+=${rest%%"${BASH_REMATCH[0]}"*}${BASH_REMATCH[0]}
            rest=${rest#*"${BASH_REMATCH[0]}"}
            if [ "$next" -lt "${#typed[@]}" ]; then
                printf '%s%s\n' "$line" "${typed[next]}"
                next=$((next + 1))
                line=
            fi
        done
        printf '%s%s\n' "$line" "$rest"
    done < "$1.out"
}

views=
errors=
for input in "$directory"/*.in; do
    stem=${input%.in}
    views+=$'\n'$(view "$stem" | mask)$'\n'
    if [ -f "$stem.err" ]; then errors+=$'\n'$(mask < "$stem.err")$'\n'; fi
done

failed=0
sessions=
block=
inside=0
while IFS= read -r line; do
    if [[ $line == '```'* ]]; then
        if [ "$inside" = 1 ]; then
            first=${block%%$'\n'*}
            last=${block##*$'\n'}
            if [[ $block =~ (^|$'\n')"Tavrin ["[0-9]+"]> " ]]; then
                sessions+=$'\n'$block$'\n'
                if [[ $block != "$last" && $last =~ ^"Tavrin ["[0-9]+"]>"$ ]]; then
                    pattern=${block%$'\n'*}$'\n'$last
                else
                    pattern=$block$'\n'
                fi
                if [[ $views != *$'\n'"$pattern"* ]]; then
                    printf 'README session not shown by any transcript:\n%s\n\n' "$block"
                    failed=1
                fi
            elif [[ $first =~ ^[0-9]+" - " ]]; then
                if [[ $errors != *$'\n'"$block"$'\n'* ]]; then
                    printf 'README message not reported by any transcript:\n%s\n\n' "$block"
                    failed=1
                fi
            fi
            inside=0
        else
            inside=1
            lines=0
            block=
        fi
        continue
    fi
    if [ "$inside" = 1 ]; then
        if [ "$lines" = 0 ]; then block=$line; else block+=$'\n'$line; fi
        lines=$((lines + 1))
    fi
done < <(mask < "$readme")

while IFS= read -r line; do
    if [[ $line =~ ^$prompt ]] && [[ $sessions != *$'\n'"$line"$'\n'* ]]; then
        printf 'typed in a transcript but not shown in the README: %s\n' "$line"
        failed=1
    fi
done <<< "$views"
exit $failed
