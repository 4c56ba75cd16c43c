#include "plots/module_api.hpp"
#include "plots/plots.hpp"
#include "plots/study_plots.hpp"
#include "plots/window_plot.hpp"

extern "C" __attribute__((visibility("default"))) const talwen::plots::ModuleApi* talwen_plots_module() {
    namespace plots = talwen::plots;
    static const plots::ModuleApi api{plots::kModuleApiVersion, &plots::writeRunPlots, &plots::writeSweepPlots,
                                      &plots::writeStudyPlots, &plots::writeThermalStudyPlots};
    return &api;
}
