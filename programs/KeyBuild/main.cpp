// KeyBuild: rebuilds every index from the record files. No arguments.

#include "maintenance/keybuild.h"

int main() { return maintenance::run_keybuild(); }
