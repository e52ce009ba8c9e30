#pragma once

#include <string>
#include <string_view>

#include "web/post_context.h"

namespace vantrel {

// The JSON answers of the settings and device routes: {"ok":true} with optional extra members,
// or {"ok":false,"field":..,"message":..} (field left out when empty).
void AnswerOk(PostAnswer& answer, std::string_view extraName = {}, std::string_view extraText = {});
void AnswerFault(PostAnswer& answer, int status, std::string_view field, std::string_view message);

}  // namespace vantrel
