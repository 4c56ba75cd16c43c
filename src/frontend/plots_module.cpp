#include "frontend/plots_module.hpp"

#if !defined(TALWEN_NO_PICTURES)
#include <dlfcn.h>
#endif

#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "io/atomic_file.hpp"
#include "plots/module_api.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

namespace {

#if defined(TALWEN_NO_PICTURES)

// A build without the picture library (the Windows build): every picture
// asked for is refused.
const plots::ModuleApi& loadModule() { throw std::runtime_error("pictures are not available in this build"); }

#else

constexpr const char* kModuleFile = "talwen_plots.so";

// The folder of the running executable: the module is built beside it.
fs::path executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// The folder of the file this loader is in: the executable, or a library
// that carries it (the Python module, with the picture module beside it).
fs::path loaderFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&executableFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code ec;
    const fs::path file = fs::canonical(info.dli_fname, ec);
    return ec ? fs::path() : file.parent_path();
}

const plots::ModuleApi& loadModule() {
    std::string why;
    void* handle = nullptr;
    // beside the executable (the build tree), in ../lib/talwen from it (an
    // installed program), beside the library the loader is in (Python)
    const fs::path exe = executableFolder();
    const fs::path installed = exe.empty() ? fs::path() : exe.parent_path() / "lib" / "talwen";
    for (const fs::path& folder : {exe, installed, loaderFolder()}) {
        if (handle != nullptr || folder.empty()) continue;
        handle = dlopen((folder / kModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        const char* e = dlerror();
        why = e != nullptr ? e : "not found";
        // then the library search path (an installed module)
        handle = dlopen(kModuleFile, RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) throw std::runtime_error("the picture module cannot be loaded (" + why + ")");
    const auto entry = reinterpret_cast<plots::ModuleEntry>(dlsym(handle, plots::kModuleEntry));
    const plots::ModuleApi* api = entry != nullptr ? entry() : nullptr;
    if (api == nullptr || api->version != plots::kModuleApiVersion || api->runPictures == nullptr ||
        api->sweepPictures == nullptr || api->studyPictures == nullptr) {
        throw std::runtime_error("the picture module " + std::string(kModuleFile) +
                                 " does not belong to this talwen");
    }
    return *api;  // the module stays loaded until the process ends
}

#endif

// Loaded once; a failure is remembered and reported to every caller.
const plots::ModuleApi& module() {
    static std::once_flag once;
    static const plots::ModuleApi* api = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        try {
            api = &loadModule();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    if (api == nullptr) throw std::runtime_error(failure);
    return *api;
}

}  // namespace

std::vector<plots::Picture> runPictures(const OperatingPoint& r, const std::string& name8) {
    return module().runPictures(r, name8);
}

std::vector<plots::Picture> sweepPictures(const std::vector<sweep::Point>& points, sweep::Variable variable,
                                          const std::string& name8) {
    return module().sweepPictures(points, variable, name8);
}

std::vector<plots::Picture> studyPictures(const DataSet& data, const std::vector<study::Point>& points,
                                          const std::vector<study::Axis>& axes, const std::string& name8,
                                          const plots::WindowLabels* heatBalance) {
    // the speed or the load alone: the charts against it
    if (axes.size() == 1 && heatBalance == nullptr) {
        if (const std::optional<sweep::Variable> swept = sweep::variableOf(axes[0].item))
            return sweepPictures(sweep::fromStudy(data, *swept, axes[0].values, points), *swept, name8);
    }
    return module().studyPictures(points, axes, name8, heatBalance);
}

std::vector<fs::path> writePictures(const std::vector<plots::Picture>& pictures, const std::string& name8,
                                    const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw files::WriteError("cannot create the folder " + dir.string() + ": " + ec.message(), ec.value());
    // Each picture whole or not at all (files::writeFile); the first that
    // cannot be written ends the writing, named with the reason.
    std::vector<fs::path> written;
    for (const plots::Picture& p : pictures) {
        const fs::path file = dir / plots::fileName(name8, p);
        files::writeFile(file, p.svg);
        written.push_back(file);
    }
    return written;
}

}  // namespace talwen::frontend
