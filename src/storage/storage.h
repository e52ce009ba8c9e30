#pragma once

// Everything the other subsystems need to reach files under the data folder, the user log and
// the diagnostic trace.
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/storage_file.h"
#include "storage/trace.h"
#include "storage/whole_file.h"
