/*
 * Runs the server's command line with the rule core's own record check.
 */
#include "server/server_main.h"

int main(int argc, char** argv) { return varnel::server::serverMain(argc, argv, varnel::server::checkRecord); }
