#pragma once

#include <QString>

// Border ("lace") parameters: "lace-<image>-<style>-<speed>", or a text whose first field
// is not "lace" for no border.
namespace KAVLace {
// Height in pixels of the border image a parameter names; 0 for no border or an image
// that cannot be read. Built-in images are named "lace/<file>"; others are positions in
// the catalogue's "lace" category.
int height(const QString &lace);
} // namespace KAVLace
