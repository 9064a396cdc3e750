#pragma once
#include <string>

#include "rules/record.h"

namespace plat {
class PrefStore;
}

namespace varnel {

// "Save replay": on the desktop the record goes into "records" in the data
// folder (beside the preferences), in the browser it is offered as a
// download. The answer is the notice to show: where it went, or why not.
std::string saveReplay(const plat::PrefStore& prefs, const Record& record);

}  // namespace varnel
