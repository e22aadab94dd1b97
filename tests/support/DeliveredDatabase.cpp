#include "support/DeliveredDatabase.h"

#include "store/DeliveredDatabase.h"

std::string MakeDeliveredDatabase(const TempFolder& folder) {
    const std::string path = folder.File("tmpData.db");
    CreateDeliveredDatabase(path, SOLVANE_SOURCE_DIR "/data");
    return path;
}
