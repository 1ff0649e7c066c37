// grossup-cli's own main() under another name, so a fuzz target can run whole commands the
// way a user types them, in process.
#define main grossupCliMain
#include "cli/main.cpp"
