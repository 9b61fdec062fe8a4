// What `cmake --install` (and so `make install`) puts in place, installed below a temporary
// folder as a packager does (DESTDIR), and what the installed files say.
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The manifests of each install root in the build folder (man/CMakeLists.txt).
std::set<std::string> rootManifests() {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(fs::path(TG_BUILD_DIR) / "install_manifests", error))
        names.insert(entry.path().string());
    return names;
}

// The build's install with `prefix` below `dest` (DESTDIR), and `whileInstalled` run while
// the build folder's manifest is this install's; an earlier install's manifest is put back, and
// the manifest of this install's root is taken away.
ProgramResult installInto(const fs::path& dest, std::string& listed,
                          const std::function<void()>& whileInstalled = nullptr,
                          const std::string& prefix = "/usr") {
    fs::path manifest = fs::path(TG_BUILD_DIR) / "install_manifest.txt";
    std::optional<std::string> earlier;
    if (fs::exists(manifest))
        earlier = readText(manifest);
    std::set<std::string> roots = rootManifests();
    ProgramResult r = runProgramWithin(dest.parent_path(),
                                       {TG_CMAKE, "--install", TG_BUILD_DIR, "--prefix", prefix},
                                       {{"DESTDIR", dest.string()}}, 60000);
    if (fs::exists(manifest))
        listed = readText(manifest);
    if (whileInstalled)
        whileInstalled();
    if (earlier)
        writeFile(manifest, *earlier);
    else
        fs::remove(manifest);
    for (const std::string& made : rootManifests())
        if (!roots.count(made))
            fs::remove(made);
    return r;
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        stage = new TempDir;
        result = new ProgramResult(installInto(stage->root / "dest", *listed));
    }
    static void TearDownTestSuite() {
        delete stage;
        delete result;
    }
    static fs::path dest() { return stage->root / "dest"; }
    static fs::path bin() { return dest() / "usr/bin/tesseragrapher"; }

    static inline TempDir* stage = nullptr;
    static inline ProgramResult* result = nullptr;
    static inline std::string* listed = new std::string;
};

TEST_F(Installed, EveryFileWhereItBelongsAndTheManifestListsEachOne) {
    ASSERT_EQ(result->status, 0) << result->output << result->errors;
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dest()))
        if (!entry.is_directory() || entry.is_symlink())
            found.insert("/" + entry.path().lexically_relative(dest()).string());
    // The decoder is the program's own helper, found beside it: no command of its own in bin/.
    const std::set<std::string> wanted = {
        "/usr/bin/tesseragrapher",
        "/usr/libexec/tesseragrapher/tesseragrapher",
        "/usr/libexec/tesseragrapher/readgif",
        "/usr/libexec/tesseragrapher/tesseragrapher-window.so",
        "/usr/share/man/man1/tesseragrapher.1",
        "/usr/share/man/man1/tesseragrapher-convert.1",
        "/usr/share/man/man1/tesseragrapher-show.1",
        "/usr/share/man/man1/tesseragrapher-render.1",
        "/usr/share/bash-completion/completions/tesseragrapher",
        "/usr/share/man/man3/tesseragrapher.3",
        "/usr/include/tesseragrapher.h",
        "/usr/" TG_INSTALL_LIBDIR "/libtesseragrapher.so",
        "/usr/" TG_INSTALL_LIBDIR "/libtesseragrapher.so.0",
        "/usr/" TG_INSTALL_LIBDIR "/libtesseragrapher.so." TG_LIBRARY_VERSION,
        "/usr/" TG_INSTALL_LIBDIR "/libtesseragrapher.a",
        "/usr/" TG_INSTALL_LIBDIR "/pkgconfig/tesseragrapher.pc",
    };
    EXPECT_EQ(found, wanted);
    // What the manifest lists is what uninstalling removes: every file, and only those.
    std::set<std::string> inManifest;
    std::istringstream lines(*listed);
    for (std::string line; std::getline(lines, line);)
        inManifest.insert(line);
    EXPECT_EQ(inManifest, wanted);
    // The program in bin/ is a relative link, good wherever DESTDIR puts it.
    fs::path link = dest() / "usr/bin/tesseragrapher";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../libexec/tesseragrapher/tesseragrapher"));
}

TEST_F(Installed, TheInstalledProgramRunsFromItsLink) {
    ASSERT_EQ(result->status, 0) << result->errors;
    TempDir dir;
    ProgramResult version = runProgramIn(dir.work, {bin().string(), "--version"});
    EXPECT_EQ(version.status, 0) << version.errors;
    EXPECT_EQ(version.output.rfind("tesseragrapher ", 0), 0u);
    // A command through the link gives the built program's bytes.
    writeFile(dir.work / "cat.gif", makeGif(pictureCases()[0].gif));
    ProgramResult installed =
        runProgramIn(dir.work, {bin().string(), "convert", "-o", "-", "cat.gif"});
    ProgramResult built = runProgramIn(
        dir.work, {buildPath("tesseragrapher").string(), "convert", "-o", "-", "cat.gif"});
    EXPECT_EQ(installed.status, 0) << installed.errors;
    EXPECT_EQ(installed.output, built.output);
}

// make uninstall removes every file the install put in place, and the program's own folder.
TEST(Uninstall, LeavesNothingOfTheInstallBehind) {
    TempDir stage;
    fs::path dest = stage.root / "dest";
    std::string listed;
    ProgramResult make;
    ProgramResult install = installInto(dest, listed, [&] {
        make = runProgramWithin(TG_SOURCE_DIR,
                                {"/usr/bin/make", "--no-print-directory", "uninstall",
                                 std::string("BUILD=") + TG_BUILD_DIR},
                                {{"DESTDIR", dest.string()}}, 60000);
    });
    ASSERT_EQ(install.status, 0) << install.errors;
    ASSERT_NE(listed, "");
    EXPECT_EQ(make.status, 0) << make.output << make.errors;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dest))
        if (!entry.is_directory() || entry.is_symlink() ||
            entry.path().filename() == "tesseragrapher")
            left.push_back(entry.path().lexically_relative(dest).string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

// An uninstall takes away only what installs into its own root (DESTDIR, else PREFIX) put
// there: one of another root finds nothing of its own and touches nothing.
TEST(Uninstall, TouchesNoFileOfAnotherRoot) {
    TempDir stage;
    fs::path dest = stage.root / "dest", prefix = stage.root / "usr";
    // Another install's program, at the prefix itself, under a name the staged install also
    // writes (below DESTDIR).
    fs::create_directories(prefix / "bin");
    writeFile(prefix / "bin/tesseragrapher", "another install's");
    auto uninstall = [&](const std::vector<EnvChange>& env, const std::string& prefixGiven) {
        return runProgramWithin(TG_SOURCE_DIR,
                                {"/usr/bin/make", "--no-print-directory", "uninstall",
                                 std::string("BUILD=") + TG_BUILD_DIR, "PREFIX=" + prefixGiven},
                                env, 60000);
    };
    std::string listed;
    ProgramResult elsewhere, own;
    ProgramResult install = installInto(
        dest, listed,
        [&] {
            elsewhere = uninstall({{"DESTDIR", std::nullopt}}, (stage.root / "mine").string());
            EXPECT_TRUE(fs::exists(dest / prefix.relative_path() / "bin/tesseragrapher"))
                << "the staged install is left whole";
            own = uninstall({{"DESTDIR", dest.string()}}, (stage.root / "mine").string());
        },
        prefix.string());
    ASSERT_EQ(install.status, 0) << install.errors;
    EXPECT_NE(elsewhere.status, 0);
    EXPECT_EQ(elsewhere.output, "nothing was installed into " + (stage.root / "mine").string() +
                                    " from " + TG_BUILD_DIR + "/\n");
    EXPECT_EQ(readText(prefix / "bin/tesseragrapher"), "another install's");
    EXPECT_EQ(own.status, 0) << own.output << own.errors;
    EXPECT_FALSE(fs::exists(dest / prefix.relative_path() / "bin/tesseragrapher"));
    EXPECT_EQ(readText(prefix / "bin/tesseragrapher"), "another install's");
}

// The options a text names: every --long-name, and each -x that starts an entry of a list.
std::set<std::string> optionsIn(const std::string& text, const std::regex& shortEntry) {
    std::set<std::string> options;
    std::regex longOption("--[a-zA-Z][-a-zA-Z]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), longOption);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), shortEntry);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[1].str());
    return options;
}

TEST_F(Installed, ManualPagesNameTheOptionsTheHelpNames) {
    ASSERT_EQ(result->status, 0) << result->errors;
    TempDir dir;
    for (std::string command : {"", "convert", "show", "render"}) {
        SCOPED_TRACE(command.empty() ? "the program" : command);
        std::vector<std::string> argv = {bin().string()};
        if (!command.empty())
            argv.push_back(command);
        argv.push_back("--help");
        ProgramResult help = runProgramIn(dir.work, argv);
        ASSERT_EQ(help.status, 0);
        std::string page =
            command.empty() ? "tesseragrapher.1" : "tesseragrapher-" + command + ".1";
        std::string roff = readText(dest() / "usr/share/man/man1" / page);
        // Roff writes a minus as \-. The OPTIONS section is the page's list; the rest may
        // name other commands' options.
        roff = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
        size_t options = roff.find("\n.SH OPTIONS\n");
        ASSERT_NE(options, std::string::npos) << page;
        roff = roff.substr(options, roff.find("\n.SH ", options + 1) - options);
        std::set<std::string> inHelp =
            optionsIn(help.output, std::regex(R"((?:^|\n) +(-[a-zA-Z]),)"));
        std::set<std::string> inPage =
            optionsIn(roff, std::regex(R"((?:^|\n)\.BR (-[a-zA-Z]) ", ")"));
        for (const std::string& option : inHelp)
            EXPECT_TRUE(inPage.count(option)) << "man/" << page << " lacks " << option;
        for (const std::string& option : inPage)
            EXPECT_TRUE(inHelp.count(option)) << "--help lacks " << option << " of man/" << page;
        // The page is good roff: man formats it without a warning.
        ProgramResult formatted =
            runProgramWithin(dir.work,
                             {"/usr/bin/groff", "-man", "-ww", "-z",
                              (dest() / "usr/share/man/man1" / page).string()},
                             {}, 30000);
        EXPECT_EQ(formatted.status, 0);
        EXPECT_EQ(formatted.errors, "");
    }
}

// The installed completion, sourced into bash, completing as a user's Tab would.
std::string completions(const fs::path& script, const fs::path& program,
                        const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words)
        line += " '" + word + "'";
    std::string run = "source '" + script.string() + "'; PATH='" + program.parent_path().string() +
                      "':$PATH; COMP_WORDS=(" + line +
                      "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                      "; _tesseragrapher; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
    TempDir dir;
    ProgramResult r = runProgramIn(dir.work, {"/bin/bash", "--norc", "-c", run});
    EXPECT_EQ(r.errors, "");
    return r.output;
}

TEST_F(Installed, BashCompletesCommandsAndTheirOptions) {
    ASSERT_EQ(result->status, 0) << result->errors;
    fs::path script = dest() / "usr/share/bash-completion/completions/tesseragrapher";
    const struct {
        const char* why;
        std::vector<std::string> words; // the last one is being completed
        std::string offered;            // one a line, sorted ("\n" for none)
    } cases[] = {
        {"the commands", {"tesseragrapher", ""}, "convert\nhelp\nrender\nshow\n"},
        {"a command from its start", {"tesseragrapher", "re"}, "render\n"},
        {"the program's own options", {"tesseragrapher", "--h"}, "--help\n--host\n"},
        {"a command's options, both spellings",
         {"tesseragrapher", "convert", "--ce"},
         "--center\n--centre\n"},
        {"the SAUCE fields", {"tesseragrapher", "convert", "-v", "--t"}, "--title\n--to-gif\n"},
        {"render's letters",
         {"tesseragrapher", "render", "-"},
         "--aspect\n--force\n--help\n--output\n--version\n-a\n-f\n-h\n-o\n"},
        {"the commands after help", {"tesseragrapher", "help", "s"}, "show\n"},
        // bash splits --host=te into three words: --host, = and te.
        {"the hosts after --host=", {"tesseragrapher", "--host", "=", "te"}, "terminal\n"},
        {"the hosts right after the =", {"tesseragrapher", "--host", "="}, "terminal\nwindow\n"},
        {"the layouts, not file names", {"tesseragrapher", "convert", "--lines", ""}, "25\n50\n"},
        {"the zooms, after the short option", {"tesseragrapher", "show", "-z", ""}, "1\n2\n3\n4\n"},
        {"the colours", {"tesseragrapher", "show", "--colors", "=", "2"}, "24\n256\n"},
        {"jobs are numbers", {"tesseragrapher", "convert", "-j", "x"}, "\n"},
        {"a centre is no file name", {"tesseragrapher", "convert", "-c", ""}, "\n"},
        {"a value passed over", {"tesseragrapher", "convert", "-z", "2", "--fo"}, "--force\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completions(script, bin(), c.words), c.offered) << c.why;
}

} // namespace
