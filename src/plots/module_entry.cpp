#include "plots/module_api.hpp"
#include "plots/plots.hpp"

extern "C" __attribute__((visibility("default"))) const talwen::plots::ModuleApi* talwen_plots_module() {
    static const talwen::plots::ModuleApi api{talwen::plots::kModuleApiVersion, &talwen::plots::writeRunPlots,
                                              &talwen::plots::writeSweepPlots};
    return &api;
}
