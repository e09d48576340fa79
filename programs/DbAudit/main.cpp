// DbAudit: reconciles the database with the files on disk. No arguments.

#include "maintenance/dbaudit.h"

int main() { return maintenance::run_dbaudit(); }
