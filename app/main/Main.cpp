// kestrum: the desktop Jabber client.
#include "main/Startup.h"

int main(int argc, char** argv) { return kestrum::RunKestrum(argc, argv); }
