/*
 * Gives a node's image or text a pair of colours through themeImage or themeText, the first for
 * the dark theme and the second for the light one, so the screen templates share one set.
 */
#include "templates/themed.h"

#include "presentation/theme_manager.h"
#include "templates/ui_builder.h"

namespace varnel::themed {

void panel(plat::Node* n) { themeImage(n, plat::Color{0.16f, 0.19f, 0.36f, 1}, plat::Color{0.97f, 0.97f, 1.0f, 1}); }
void title(plat::Node* n) { themeText(n, plat::Color::white(), plat::Color{0.16f, 0.20f, 0.40f, 1}); }
void muted(plat::Node* n) { themeText(n, ui::palette().muted, plat::Color{0.40f, 0.45f, 0.62f, 1}); }
void badge(plat::Node* n) {
  themeImage(n, plat::Color{0.08f, 0.10f, 0.24f, 0.75f}, plat::Color{0.88f, 0.90f, 0.97f, 1});
}
void badgeText(plat::Node* n) { themeText(n, ui::palette().accent, plat::Color{0.78f, 0.50f, 0.04f, 1}); }

}  // namespace varnel::themed
