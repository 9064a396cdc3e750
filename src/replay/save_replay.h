#pragma once
#include "engine/label.h"
#include "rules/record.h"

namespace plat {
class PrefStore;
}

namespace varnel {

// "Save replay": on the desktop the record goes into "records" in the data
// folder (beside the preferences), in the browser it is offered as a
// download. The answer is the notice to show: where it went, or why not.
plat::Label saveReplay(const plat::PrefStore& prefs, const Record& record);

}  // namespace varnel
