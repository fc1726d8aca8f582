#include "tools/datagen/Generators.h"

namespace Datagen {

bool GenerateImages(Output&) {
    return true;
}

} // namespace Datagen
