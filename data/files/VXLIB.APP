Kelvane! query engine. The engine is part of the program; this file marks an installation where it may run.
