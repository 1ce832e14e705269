#pragma once

#include <QString>

class KAVResource;

// Border ("lace") parameters: "lace-<image>-<style>-<speed>", or a text whose first field
// is not "lace" for no border.
namespace KAVLace {
// Height in pixels of the border image a parameter names; 0 for no border or an image
// that cannot be read. Built-in images are named "lace/<plain file name>"; others are
// positions in the catalogue's "lace" category. Any other name is no border.
// resource: the catalogue that non-built-in images are looked up in (the process-wide
// one when null).
int height(const QString &lace, const KAVResource *resource = nullptr);
} // namespace KAVLace
