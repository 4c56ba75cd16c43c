/*
 * Exports the module's one C-linkage entry, which returns a single static table holding the API
 * version and the three picture functions.
 */
#include "plots/module_api.hpp"
#include "plots/plots.hpp"
#include "plots/study_plots.hpp"

extern "C" __attribute__((visibility("default"))) const talwen::plots::ModuleApi* talwen_plots_module() {
    namespace plots = talwen::plots;
    static const plots::ModuleApi api{plots::kModuleApiVersion, &plots::runPictures, &plots::sweepPictures,
                                      &plots::studyPictures};
    return &api;
}
