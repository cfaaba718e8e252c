Kelvane! application. The program is its own application; this file marks the folder of an installation.
