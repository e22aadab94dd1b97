// solvane-mkdb DATABASE DATA_FOLDER
// Run by the build: creates the delivered database from DATA_FOLDER/schema.sql and the seed
// rows in DATA_FOLDER/seed/ when DATABASE does not exist yet. An existing file holds a user's
// projects and is left alone, so a rebuild never wipes them.
#include <filesystem>
#include <iostream>

#include "store/DeliveredDatabase.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: solvane-mkdb DATABASE DATA_FOLDER\n";
        return 2;
    }
    const std::string database = argv[1];
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(database, ec))) {
        std::cout << "solvane-mkdb: " << database << " exists; left as it is\n";
        return 0;
    }
    try {
        CreateDeliveredDatabase(database, argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "solvane-mkdb: " << e.what() << "\n";
        return 1;
    }
    std::cout << "solvane-mkdb: created " << database << "\n";
    return 0;
}
