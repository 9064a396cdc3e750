#pragma once
#include "server/record_check.h"

namespace varnel::server {

// varnel-server's command line, with the record check passed in.
int serverMain(int argc, char** argv, const RecordCheck& check);

}  // namespace varnel::server
