#pragma once
#include "engine/component.h"

namespace varnel {

// Records the first and the previous day the game was opened.
class DateTimeManager : public plat::Component {
 public:
  static DateTimeManager* instance();

  // Whole days between the previous start and today.
  int lastOpenedDays = 0;

  void UpdateDateData();

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;
};

}  // namespace varnel
