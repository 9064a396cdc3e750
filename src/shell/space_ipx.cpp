#include "shell/space_ipx.h"

#include "engine/node.h"

namespace varnel {

void SpaceIPX::start() { startSequence(setPosition()); }

plat::Sequence SpaceIPX::setPosition() {
  // The layout settles before the place is read.
  co_await plat::Wait{kWait};
  originPosition = node().anchoredPosition();
  if (!testInEditor && !deviceIsIphoneX) co_return;
  // Both flags: the tall shift replaces the wide one.
  if (wideScreen) node().setAnchoredPosition({originPosition.x + distance, originPosition.y});
  if (tallScreen) node().setAnchoredPosition({originPosition.x, originPosition.y + distance});
}

}  // namespace varnel
