#pragma once
#include "engine/component.h"

namespace varnel {

// The decline count's rule: one more decline; true when it reaches
// `RateUs::maxStepShowRateUs` since the count last started and the player
// has not chosen to rate, and then the count starts again.
bool declinePromptDue(int& declines, bool playerRated);

// The rate-us prompt "RateUs": rate now or later, then the game over screen.
// It follows a run of declined second chances.
class RateUs : public plat::Component {
 public:
  // Declined second chances since the prompt was last shown or dismissed;
  // lives for one run of the app.
  static int countRateUs;
  static constexpr int maxStepShowRateUs = 6;

  // A declined second chance: counts it, and opens the prompt when enough
  // have been declined and the player has not chosen to rate. True when the
  // prompt opened; otherwise the caller opens the game over screen.
  static bool CountDeclinedSecondChance();

  // The two buttons: rate (true) or later (false).
  void OnButtonRateUs(bool rate);
  // The answer itself, past the input gate; the back key answers later.
  void answer(bool rate);
};

// A review dialog: yes opens the store listing and remembers it, next time
// only closes.
class ReviewDailogue : public plat::Component {
 public:
  void OnYesButtonPressed();
  void OnNextTimeButtonPressed();
};

}  // namespace varnel
