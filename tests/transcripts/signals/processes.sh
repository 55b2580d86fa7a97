# Sourced by the set-up scripts here: finds processes from /proc alone, so
# that the tests need no process tools beyond the shell.

# children PARENT [NAME]: prints the ids of the processes whose parent is
# PARENT (and whose name is NAME); fails when there is none.
children() {
    local status key value name parent found=1
    for status in /proc/[0-9]*/status; do
        name= parent=
        # A process may end while it is read.
        { while read -r key value; do
              case $key in
                  Name:) name=$value ;;
                  PPid:) parent=$value; break ;;
              esac
          done < "$status"; } 2>/dev/null
        if [ "$parent" = "$1" ] && { [ -z "${2:-}" ] || [ "$name" = "$2" ]; }; then
            status=${status#/proc/}
            echo "${status%/status}"
            found=0
        fi
    done
    return $found
}

# interrupt_after TICKS: in the background, finds the interpreter below the
# harness that runs the set-up script (harness, timeout, interpreter) and
# interrupts it once it has used TICKS hundredths of a second of processor
# time.
interrupt_after() {
    local harness=$PPID
    (
        for _ in $(seq 600); do
            for guard in $(children "$harness" timeout); do
                for interpreter in $(children "$guard"); do
                    ticks=$(awk '{ print $14 + $15 }' "/proc/$interpreter/stat" 2>/dev/null)
                    if [ -n "$ticks" ] && [ "$ticks" -ge "$1" ]; then
                        kill -INT "$interpreter"
                        exit 0
                    fi
                done
            done
            sleep 0.1
        done
    ) </dev/null >/dev/null 2>&1 &
}
