// The runtime's one context: it owns every piece of state the runtime keeps (the frame loop with its
// stage and clock, the enter-frame broadcast, the clips alive, the host's reports, the font set, the text
// and image caches, the renderer with its back buffer, raster cache and damage, the loader worker, the
// sound output and the open stores) and frees all of it when it is destroyed. The app (or a test) makes one, tells it the app's name, stage, frame rate and fonts,
// and destroys it when it is done.
//
// Objects made without a reference to the context (timers, clips made by class name, loaders) find it
// through Runtime::current(), which is set while a Runtime exists.
//
// This header names the parts only; each is declared in its own folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rt {

class Application;
class ClipRegistry;
class EnterFrameBroadcast;
class FontRegistry;
class FrameLoop;
class ImageCache;
class LoadWorker;
class Renderer;
class Reporter;
class SoundOutput;
class Stage;
class StoreSet;
struct HostReports;
namespace text {
class TextCache;
}

// An embedded font class: a name the screens register, the family it serves, and the file of the app's
// fonts folder that must serve it (empty: whichever font carries the symbol characters).
struct FontClass {
    std::string name;
    std::string family;
    bool bold = false;
    std::string file;
};

// A family the screens ask for and the bundled family that serves it (empty: the symbol font).
struct FontAlias {
    std::string requested;
    std::string served;
};

// The fonts an app brings: only the files of its fonts folder exist for text, and every family it asks
// for is mapped on purpose.
struct FontTable {
    std::string folder = "fonts";  // inside the app's folder
    std::vector<FontAlias> aliases;
    // Generic families ("sans-serif", "serif", "monospace") and the bundled families each prefers, in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> generics;
    // The symbol font is a regular face with all of these characters, of these families first.
    std::u32string symbolChars;
    std::vector<std::string> symbolFamilies;
    std::vector<FontClass> classes;
};

struct RuntimeConfig {
    std::string appName;      // the user's data folder, the prefix of every report
    std::string windowTitle;  // the window host's title
    double stageWidth = 0, stageHeight = 0;
    int frameRate = 0;
    FontTable fonts;
    std::string appDir;   // the app's folder, against which assets are found
    std::string dataDir;  // the local stores' folder; empty: the user's data folder for appName
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The context that exists now; asserts when there is none. One at a time.
    static Runtime& current();
    // The context that exists now, or null (for work that may outlive it, such as a destructor).
    static Runtime* active();

    const std::string& windowTitle() const { return config_.windowTitle; }
    int frameRate() const;  // the loop's clock

    // The app's folder; changing it rebuilds the font set on its next use.
    const std::string& appDir() const { return config_.appDir; }
    void setAppDir(const std::string& dir);
    std::string appPath(const std::string& relative) const { return config_.appDir + "/" + relative; }
    // The local stores' folder, made on first use; empty when the user has none that can be used.
    const std::string& dataDir();
    void setDataDir(const std::string& dir) { config_.dataDir = dir; }

    FrameLoop& loop() { return *loop_; }
    Stage& stage();
    Application& application() { return *application_; }
    EnterFrameBroadcast& enterFrame() { return *enterFrame_; }
    ClipRegistry& clips() { return *clips_; }
    HostReports& reports() { return *reports_; }
    FontRegistry& fonts() { return *fonts_; }
    text::TextCache& textCache() { return *textCache_; }
    ImageCache& images() { return *images_; }
    // Draws the stage retained; the host that shows it gives it its buffer (a window's pixels, or one
    // of its own for a headless run).
    Renderer& renderer() { return *renderer_; }
    LoadWorker& loader() { return *loader_; }
    SoundOutput& sound() { return *sound_; }
    StoreSet& stores() { return *stores_; }
    Reporter& reporter() { return *reporter_; }

    // Shared handles, for objects that must let go of their entry when they die (they hold a weak one).
    std::shared_ptr<FrameLoop> loopHandle() const { return loop_; }
    std::shared_ptr<EnterFrameBroadcast> enterFrameHandle() const { return enterFrame_; }
    std::shared_ptr<ClipRegistry> clipsHandle() const { return clips_; }
    std::shared_ptr<StoreSet> storesHandle() const { return stores_; }

private:
    RuntimeConfig config_;
    std::shared_ptr<Reporter> reporter_;
    std::shared_ptr<EnterFrameBroadcast> enterFrame_;
    std::shared_ptr<ClipRegistry> clips_;
    std::shared_ptr<Application> application_;
    std::shared_ptr<HostReports> reports_;
    std::shared_ptr<FontRegistry> fonts_;
    std::shared_ptr<text::TextCache> textCache_;
    std::shared_ptr<ImageCache> images_;
    std::shared_ptr<Renderer> renderer_;
    std::shared_ptr<StoreSet> stores_;
    std::shared_ptr<FrameLoop> loop_;
    std::shared_ptr<LoadWorker> loader_;
    std::shared_ptr<SoundOutput> sound_;
};

}  // namespace rt
