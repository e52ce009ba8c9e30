#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "config/config_base.h"
#include "engine/clock_source.h"
#include "engine/sampling.h"

namespace vantrel::test {

// The tray's engine factory for tests: the web server listens on 127.0.0.1 only.
inline std::function<std::unique_ptr<CSampling>()> LoopbackEngine(CConfigBase& config,
                                                                  CClockSource& clock) {
    return [&config, &clock] {
        SamplingOptions sampling;
        sampling.web.bindAddress = "127.0.0.1";
        return std::make_unique<CSampling>(config, clock, std::move(sampling));
    };
}

}  // namespace vantrel::test
