// One untrusted scenario script, parsed as `siteworks --script` would: whatever the text, the
// parser returns a script or one error naming a line of it, and never crashes.
#include "app/Script.h"
#include "fuzz/FuzzChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sw::script::ParseResult r = sw::script::parse(text);
    if (r.error) {
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (r.error->message.empty()) sw::fuzz::fail("a refused script says why", std::string(text.substr(0, 200)));
        if (r.error->line < 1 || r.error->line > lines)
            sw::fuzz::fail("a script error names one of its lines",
                           std::to_string(r.error->line) + " of " + std::to_string(lines));
        return 0;
    }
    // Every value reads back through the writer.
    for (const sw::script::Command& c : r.script.commands)
        for (const sw::script::Arg& a : c.args)
            if (sw::script::formatValue(a.value).empty()) sw::fuzz::fail("a value has a written form", c.text);
    return 0;
}
