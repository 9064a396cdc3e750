// varnel-server as the tests run it: the same command line, the tests' records.
#include "records.h"
#include "server/server_main.h"

int main(int argc, char** argv) { return varnel::server::serverMain(argc, argv, varnel::server::test::checkForTests); }
