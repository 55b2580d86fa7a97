// The program entry: everything else lives in the library, so that the unit
// tests link the same code.
int tavrin_main(int argc, char** argv);

int main(int argc, char** argv) { return tavrin_main(argc, argv); }
