// The program that links one floor of the core whole, with only the floors below it
// (CMakeLists.txt): it runs nothing, its link is the check.
int main() {
  return 0;
}
