/*
 * Entry point: hands the command line to run and returns its exit code.
 */
#include "programa/run.hpp"

int main(int argc, char** argv) {
  return zantu::run(argc, argv);
}
