// KeyBuild: rebuilds every index from the record files. No arguments.

#include "maintenance/keybuild.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KeyBuild, argc, argv)) return 0;
  return maintenance::run_keybuild();
}
