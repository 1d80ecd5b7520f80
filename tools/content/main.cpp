// brivok-content: the content tool's command line.
//
//   brivok-content build --source content --output out/data [--server out/server]
//                        [--description content/build.json] [--version 1.0.1] [--platform Android]
//                        [--sign-key secret.key]
//   brivok-content inspect out/data/uiinitloading
//   brivok-content serve --root out/server [--port 8080] [--rate 256K]
//   brivok-content generate slot-common --template machine.prefab --out machine.prefab

#include <CLI/CLI.hpp>
#include <cctype>
#include <iostream>
#include <stdexcept>
#include <string>

#include "CommandLine.h"
#include "content/ContentBuilder.h"
#include "content/Generate.h"
#include "content/Serve.h"
#include "engine/platform/FileSystem.h"

namespace {

// "4096", "256K", "1.5M": bytes a second, above 0. Throws std::invalid_argument otherwise.
std::uint64_t ParseRate(const std::string& text) {
    // Stays 0 unless std::stod succeeds, so it doubles as the sign that a number was read; on
    // success it is the index of the first character after the number.
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // With no number read this is the whole text, so "K" alone gets a scale of 1024 here and an
    // empty text gets 1. The test of `used` below is what turns both down.
    const std::string unit = text.substr(used);
    // For "1.5M", `used` is 3, the unit is "M" and the rate is 1.5 * 1048576 = 1572864. Any other
    // suffix, "KB" included, gives 0, which marks it as unknown.
    const double scale = unit.empty()                 ? 1.0
                         : unit == "K" || unit == "k" ? 1024.0
                         : unit == "M" || unit == "m" ? 1024.0 * 1024.0
                                                      : 0.0;
    const double rate = value * scale;
    // std::stod also accepts "nan" and "inf". Writing the lower bound as !(rate >= 1) catches NaN,
    // which fails every ordered comparison, and the upper bound catches infinity and keeps the
    // cast below in range. A minimum of 1 means truncation can't produce 0, the value that stands
    // for no limit.
    if (used == 0 || scale == 0 || !(rate >= 1) || rate > 1e12) {
        throw std::invalid_argument(
            "--rate: expected bytes a second such as 4096, 256K or 1M, "
            "got '" +
            text + "'");
    }
    return static_cast<std::uint64_t>(rate);
}

}  // namespace

// Each option is bound to a local variable that parsing fills in, so those variables must outlive
// the ParseCommandLine call. Afterwards the subcommand pointers tell which one was given, and
// exactly one branch does its work. Exceptions from that work become one line on stderr and exit
// status 1.
int main(int argc, char** argv) {
    using namespace brivok::content;
    CLI::App app{"Builds bundles, manifests and update-server folders from a content source tree"};
    app.require_subcommand(1);

    BuildOptions options;
    // Held apart from `options` so that empty can mean "not given"; options.server is set only
    // when there is a folder to write.
    std::string server;
    CLI::App* build =
        app.add_subcommand("build", "Build the read-only data folder (and a server layout)");
    build->add_option("-s,--source", options.source, "The content source tree")->required();
    build->add_option("-o,--output", options.output, "The read-only data folder to write")
        ->required();
    build->add_option("-d,--description", options.description,
                      "The build description (default: <source>/build.json)");
    build->add_option("--server", server,
                      "The update server's root folder to lay the version out in");
    build->add_option("--version", options.version,
                      "The content version (default: the description's)");
    build->add_option("--platform", options.platform,
                      "The platform folder (default: the description's)");
    std::filesystem::path signingKeyFile;
    build
        ->add_option("--sign-key", signingKeyFile,
                     "A file holding the secret key (hexadecimal) that signs the server's "
                     "versions.csv")
        ->check(CLI::ExistingFile);

    std::string bundle;
    CLI::App* inspect = app.add_subcommand("inspect", "List a bundle file's index");
    inspect->add_option("bundle", bundle, "The bundle file")->required();

    std::filesystem::path serveRoot;
    int port = 8080;
    CLI::App* serve =
        app.add_subcommand("serve", "Serve an update-server folder on 127.0.0.1 (for the demo)");
    serve->add_option("--root", serveRoot, "The update server's root folder")->required();
    serve->add_option("--port", port, "The port")->check(CLI::Range(1, 65535));
    // Kept as text because of the K and M suffixes. It is converted in the serve branch, inside
    // the try block, so a bad value is reported like any other failure.
    std::string rate;
    serve
        ->add_option("--rate", rate,
                     "Send each file at most this fast, in bytes a second (K and M multiply by "
                     "1024 and 1024*1024), as a slow network would")
        ->type_name("BYTES");

    std::string generator;
    std::filesystem::path templateIn, templateOut;
    CLI::App* generate = app.add_subcommand(
        "generate", "Run a game board's layout generator over an object template");
    generate->add_option("kind", generator, "The generator")
        ->required()
        ->check(CLI::IsMember(GeneratorKinds()));
    generate->add_option("--template", templateIn, "The object template to read")
        ->required()
        ->check(CLI::ExistingFile);
    generate->add_option("--out", templateOut, "Where to write the generated template")->required();

    // False means the program ends here, with `code` as its exit status.
    if (int code = 0; !brivok::tools::ParseCommandLine(app, argc, argv, "brivok-content", code)) {
        return code;
    }
    try {
        if (*build) {
            if (!server.empty()) options.server = server;
            if (!signingKeyFile.empty()) {
                std::string key = engine::files::ReadFile(signingKeyFile);
                // An editor's final newline would otherwise become part of the key: "ab12\n"
                // becomes "ab12". The cast is needed because std::isspace is undefined for
                // negative char values, and the empty test protects back() when the file holds
                // only whitespace.
                while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) {
                    key.pop_back();
                }
                options.signingKey = std::move(key);
            }
            const BuildResult result = BuildContent(options);
            // Version and platform come from the result, since either option may be left out in
            // favour of the description's value.
            std::cout << "built version " << result.version << " for " << result.platform << ": "
                      << result.files.size() << " files in " << options.output.string() << "\n";
            if (options.server) {
                std::cout << "server layout in "
                          << (*options.server / "version" / result.platform).string() << "\n";
            }
        } else if (*inspect) {
            std::cout << DescribeBundle(bundle);
        } else if (*generate) {
            GenerateTemplateFile(generator, templateIn, templateOut);
            std::cout << "generated " << generator << " into " << templateOut.string() << "\n";
        } else if (*serve) {
            // Blocks until the process is interrupted or the server fails to start, and its result
            // becomes the exit status. Without --rate, 0 leaves the sending speed unlimited.
            return Serve(serveRoot, port, rate.empty() ? 0 : ParseRate(rate));
        }
    } catch (const std::exception& e) {
        std::cerr << "brivok-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
