// KAVOSRCH: the file searches on the sysop's console.

#include "doors/console_search.h"

int main() { return doors::run_kavosrch(); }
