#include "storage/data_folder.h"

#include <filesystem>

#include "storage/documents_folder.h"
#include "storage/file_access.h"
#include "storage/thread_annotations.h"

namespace vantrel {
namespace {

// Set once at start-up, but read from every thread afterwards.
Mutex folderMutex;
std::string dataFolder GUARDED_BY(folderMutex);

void Store(std::string folder) {
    MutexLock lock(folderMutex);
    dataFolder = std::move(folder);
}

}  // namespace

void SetDataFolder(std::string_view path) {
    if (!path.empty()) {
        std::string folder(path);
        if (folder.back() != kPathSeparator) {
            folder += kPathSeparator;
        }
        Store(std::move(folder));
        return;
    }
    std::string documents = DocumentsFolder();
    // A fresh account, or one without a desktop, may not have its documents folder yet.
    std::error_code ignored;
    std::filesystem::create_directories(documents, ignored);
    documents += kPathSeparator;
    Store(documents + MakeFoldersBelow(documents, {kMakerFolder, kProductFolder}));
}

std::string DataFolder() {
    MutexLock lock(folderMutex);
    return dataFolder;
}

std::string DataPath(std::string_view name) {
    std::string path = DataFolder();
    path += name;
    return path;
}

}  // namespace vantrel
