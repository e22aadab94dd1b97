// An executable that only carries (or lacks) a version record for the version tests.
int main() { return 0; }
