#pragma once

namespace plat {

enum class Ease { OutExpo, OutBack, InBack, Linear, OutQuad, InOutQuad, InQuad };

// Eased progress for t in [0, 1]; OutBack and InBack overshoot the range.
float applyEase(Ease ease, float t);

}  // namespace plat
