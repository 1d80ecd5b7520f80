// The registry as documentation: the Markdown reference and the Lua language-server
// annotations, written from the same descriptions so that the two agree.

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>

#include "lua/LuaRegistry.h"

namespace lua {

namespace {

using Kind = LuaType::Kind;

// The generic parameter of a call that takes a class and hands back an object of it.
constexpr const char* kGeneric = "T";

// Looks past the first part, which is the result, so a function that merely returns a class
// reference does not count as generic. The answer decides whether a call is printed with <T>.
bool TakesClass(const Overload& overload) {
    const auto& parts = overload.signature.parts;
    // The offset is capped at the number of parts: with an empty signature it is 0, so the range
    // is empty and the search gives false instead of starting past the end.
    return std::any_of(parts.begin() + std::min<std::ptrdiff_t>(1, std::ssize(parts)), parts.end(),
                       [](const LuaType& part) { return part.kind == Kind::ClassRef; });
}

// The result type with its class replaced by the generic parameter ("T?", "T[]").
LuaType Genericised(const LuaType& type) {
    // Works on a copy, because the registered signature is also printed elsewhere with its real
    // class. The loop steps through nested wrappers: Optional(Array(Class)) reaches the Class and
    // later prints as "T[]?". Several results (Kind::Results) are not entered, so classes inside
    // them keep their names.
    LuaType copy = type;
    LuaType* inner = &copy;
    while ((inner->kind == Kind::Optional || inner->kind == Kind::Array) && !inner->parts.empty())
        inner = &inner->parts[0];
    if (inner->kind == Kind::Class) {
        inner->kind = Kind::ClassRef;  // printed as the generic parameter below
        inner->names = {kGeneric};
    }
    return copy;
}

}  // namespace

// Builds the type's text recursively, in the annotation syntax that both outputs share.
// WriteReference also uses the text of a callback as the key of its shape, so a change in wording
// here changes which callbacks are grouped together.
std::string Registry::TypeName(const LuaType& type) const {
    switch (type.kind) {
        case Kind::Nil:
            return "nil";
        case Kind::Boolean:
            return "boolean";
        case Kind::Integer:
            return "integer";
        case Kind::Number:
            return "number";
        case Kind::String:
        case Kind::Bytes:
            return "string";
        case Kind::Any:
            return "any";
        case Kind::Table:
            return "table";
        case Kind::Function: {
            if (type.parts.empty()) return "function";
            std::string text = "fun(";
            // Part 0 is the callback's result, so parameters start at 1 and names lag by one:
            // parts[i] goes with names[i - 1]. Parts {Nil, Integer, Integer} with the names
            // current and total give "fun(current: integer, total: integer)"; without the second
            // name that parameter becomes "arg2".
            for (std::size_t i = 1; i < type.parts.size(); ++i) {
                if (i > 1) text += ", ";
                const std::string name =
                    i - 1 < type.names.size() ? type.names[i - 1] : "arg" + std::to_string(i);
                text += name + ": " + TypeName(type.parts[i]);
            }
            text += ")";
            if (type.parts[0].kind != Kind::Nil) text += ": " + TypeName(type.parts[0]);
            return text;
        }
        case Kind::Class: {
            const ClassDesc* desc = Find(type.id);
            // A class that was never registered has no name a script could use, so it prints as
            // "any"; an unregistered enumeration below prints as "integer".
            return desc ? desc->fullName : "any";
        }
        case Kind::Enum: {
            const EnumDesc* desc = FindEnum(type.id);
            return desc ? desc->fullName : "integer";
        }
        case Kind::Array:
        case Kind::Optional: {
            std::string element = type.parts.empty() ? "any" : TypeName(type.parts[0]);
            // Without the parentheses the suffix would belong to the callback's result: "fun():
            // integer?" is a function with an optional result, "(fun(): integer)?" an optional
            // function. An optional Enumerator gets them too, since its text starts with "fun(" as
            // well.
            if (element.starts_with("fun(")) element = "(" + element + ")";
            return element + (type.kind == Kind::Array ? "[]" : "?");
        }
        case Kind::Enumerator:
            return "fun()|table";
        case Kind::ClassRef:
            // ParameterType and Genericised put the generic parameter's name in `names`; without
            // one, the text shows the two forms a script may pass, the class table or its name.
            return type.names.empty() ? "table|string" : type.names.front();
        case Kind::Results: {
            std::string text;
            for (const LuaType& part : type.parts)
                text += (text.empty() ? "" : ", ") + TypeName(part);
            return text;
        }
    }
    // Reached only by a kind that none of the cases above handles.
    return "any";
}

namespace {

// `index` counts the shown parameters from 0, while the made-up names count from 1, as in
// TypeName: index 0 without a name gives "arg1".
std::string ParameterName(const Overload& overload, std::size_t index) {
    if (index < overload.parameterNames.size()) return overload.parameterNames[index];
    return "arg" + std::to_string(index + 1);
}

// The Lua-visible parameters of an overload: its signature without the object itself when the
// function takes the object as its first parameter.
std::size_t FirstShown(const Overload& overload) {
    // Part 0 is the result, hence the 1. With parts {result, object, x} and hidden at 1, the first
    // shown part is 2, which is x.
    return 1u + overload.hidden;
}

// `part` is an index into the signature's parts, not the position among the shown parameters that
// ParameterName takes. The type is copied so that the renaming to T stays out of the registry.
LuaType ParameterType(const Overload& overload, std::size_t part) {
    LuaType type = overload.signature.parts[part];
    if (type.kind == Kind::ClassRef && TakesClass(overload)) type.names = {kGeneric};
    return type;
}

// The Lua-visible parameters as "name: type" (bare names unless `typed`), joined by ", ".
std::string ParameterList(const Registry& registry, const Overload& overload, bool typed) {
    const auto& parts = overload.signature.parts;
    const std::size_t first = FirstShown(overload);
    std::string text;
    for (std::size_t i = first; i < parts.size(); ++i) {
        if (i > first) text += ", ";
        // Turns the part index back into a shown position: with first = 2, part 3 takes the name
        // at index 1.
        text += ParameterName(overload, i - first);
        if (typed) text += ": " + registry.TypeName(ParameterType(overload, i));
    }
    return text;
}

// The result as scripts receive it, or Nil.
LuaType ResultType(const Overload& overload) {
    const auto& parts = overload.signature.parts;
    // An empty signature has no result part to read, so it counts as a function without a result.
    if (parts.empty()) return {Kind::Nil};
    return TakesClass(overload) ? Genericised(parts[0]) : parts[0];
}

// ": type" of the result, or nothing for a function without one.
std::string ResultSuffix(const Registry& registry, const Overload& overload) {
    const LuaType result = ResultType(overload);
    if (result.kind == Kind::Nil) return {};
    return ": " + registry.TypeName(result);
}

// "<T>" for a generic call, else nothing.
std::string GenericMark(const Overload& overload) {
    return TakesClass(overload) ? std::string("<") + kGeneric + ">" : std::string();
}

// The members that take or return one callback shape, as "Class.member". Being a set, it lists a
// member once even when several of its overloads use the shape, and keeps the output sorted.
struct Shape {
    std::set<std::string> users;
};

// Goes down through all parts of the type, so it also finds a callback inside an optional, an
// array or another callback's parameters. A function type without parts is left out: it prints as
// plain "function" and has no shape to document.
void CollectShapes(const Registry& registry, const LuaType& type, const std::string& user,
                   std::map<std::string, Shape>& shapes) {
    if (type.kind == Kind::Function && !type.parts.empty()) {
        shapes[registry.TypeName(type)].users.insert(user);
    }
    for (const LuaType& part : type.parts)
        CollectShapes(registry, part, user, shapes);
}

const char* KindLabel(MemberKind kind) {
    switch (kind) {
        case MemberKind::Method:
            return "method";
        case MemberKind::Static:
            return "static";
        case MemberKind::Property:
            return "property";
        case MemberKind::StaticProperty:
            return "static property";
        case MemberKind::Constructor:
            return "constructor";
        case MemberKind::Operator:
            return "operator";
    }
    return "";
}

// Table cells hold one line; a '|' would end the cell.
std::string Cell(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Descriptions from the headers

namespace {

// "Brivok::UpdateManager" → "UpdateManager".
std::string ShortCppName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc that the caller owns, so the pointer releases it
    // with free rather than delete.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string full = status == 0 && name ? name.get() : type.name();
    // Template arguments go first, because they may contain "::" themselves:
    // "ns::Holder<ns::Item>" becomes "ns::Holder" and then "Holder". Searching for the last "::"
    // before the cut would give "Item>".
    if (const auto lt = full.find('<'); lt != std::string::npos) full.resize(lt);
    const auto colons = full.rfind("::");
    return colons == std::string::npos ? full : full.substr(colons + 2);
}

// The first sentence of a comment block: up to a full stop that ends a word.
std::string FirstSentence(const std::string& text) {
    // The bounds keep both neighbours of the full stop readable. The stop in "1.2" does not count,
    // as no space follows it, nor does the last one of "...", as a dot precedes it. A text with no
    // match is returned whole.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const auto before = static_cast<unsigned char>(text[i - 1]);
        if (text[i] == '.' && text[i + 1] == ' ' &&
            (std::isalnum(before) || std::strchr(")`'\"", text[i - 1])))
            return text.substr(0, i + 1);
    }
    return text;
}

// The first non-empty text for a key stays; later ones are ignored. An undocumented declaration
// stores nothing, so a later documented overload of the same name can still fill the key.
void Keep(std::map<std::string, std::string>& into, const std::string& key,
          const std::string& comment) {
    if (comment.empty() || into.contains(key)) return;
    std::string sentence = FirstSentence(comment);
    // Only ASCII a to z is raised, by 32 ('a' is 97, 'A' is 65), so the bytes of a multi-byte
    // character are left alone.
    if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
    into[key] = std::move(sentence);
}

// What the lines of a header say about its declarations, read one line at a time.
class HeaderReader {
public:
    HeaderReader(std::map<std::string, std::string>& into,
                 std::map<std::string, std::vector<std::string>>& bases)
        : into_(into), bases_(bases) {}

    // Each line is blank, a comment or code. Comment lines gather in comment_, the code line
    // directly below uses them up, and a blank line in between discards them.
    void Line(const std::string& line) {
        const auto text = line.find_first_not_of(' ');
        if (text == std::string::npos) {
            // The header's opening comment stands alone, before the first blank line after it.
            if (!opened_ && !comment_.empty()) opening_ = comment_;
            // From here on no later comment can become the opening one. The code path below sets
            // the flag too, so a first comment that sits directly on a declaration is never taken
            // as the header's opening.
            if (!comment_.empty()) opened_ = true;
            // A blank line ends every comment and every divider's run.
            comment_.clear();
            run_.clear();
            return;
        }
        if (line.compare(text, 2, "//") == 0) {
            // Skips the slashes and the space after them. A bare "//" is shorter than that, and
            // the cap keeps substr from throwing by giving an empty string.
            Comment(line.substr(std::min(line.size(), text + 3)));
            return;
        }
        if (!comment_.empty()) opened_ = true;
        // Has to run before comment_ is cleared, since it reads it. run_ is kept, so the following
        // declarations can still fall back on it, but closing the divider makes the next comment
        // line an ordinary comment again.
        Declaration(line);
        comment_.clear();
        dividerOpen_ = false;
    }

    // A class without a comment of its own takes the one that opens the header named after it.
    void End(const std::string& stem) { Keep(into_, stem, opening_); }

private:
    void Comment(std::string part) {
        // "// ---- callback getters: the cache first, ..." runs on and describes the run of
        // declarations below it; a closed one ("// ---- scenes ----") is a heading only.
        if (part.starts_with("--")) {
            // Checked before the dashes are stripped below, because the trailing dashes are what
            // tells a heading from running text.
            const bool closed = part.ends_with("--");
            // For a line of dashes only, find_first_not_of gives npos, and the cap turns that into
            // an empty string.
            part = part.substr(std::min(part.size(), part.find_first_not_of("- ")));
            while (!part.empty() && (part.back() == '-' || part.back() == ' '))
                part.pop_back();
            run_ = closed ? std::string() : part;
            dividerOpen_ = !closed;
            comment_.clear();
            return;
        }
        if (dividerOpen_) {
            run_ += " " + part;
            return;
        }
        comment_ += (comment_.empty() ? "" : " ") + part;
    }

    void Declaration(const std::string& line) {
        // Matches only at the start of a line and only without a semicolon, which keeps out
        // forward declarations and nested, indented classes.
        static const std::regex classLine(R"(^(?:class|struct)\s+(\w+)[^;]*$)");
        static const std::regex baseName(R"((?:public|protected|private)\s+(?:\w+::)*(\w+))");
        // The name is the word right before "(", "=", ";", "{" or "[": in "    const Item*
        // Find(int id)" it is Find. An operator matches without filling the group, and the
        // `matched` test below then drops it.
        static const std::regex memberLine(
            R"(^    (?:[\w:<>,\s\*&]+?[\s\*&])?(?:operator\S+|(~?\w+))\s*(?:\(|=|;|\{|\[))");
        std::smatch match;
        if (std::regex_match(line, match, classLine)) {
            current_ = match[1];
            Keep(into_, current_, comment_);
            if (const auto colon = line.find(" : "); colon != std::string::npos) {
                // Bases are taken from the class line itself and need an access word. The
                // namespace and template arguments are dropped: " : public ns::Base<Item>, private
                // Other" gives Base and Other.
                const std::string list = line.substr(colon);
                for (std::sregex_iterator it(list.begin(), list.end(), baseName), end; it != end;
                     ++it)
                    bases_[current_].push_back((*it)[1]);
            }
        } else if (line.starts_with("};")) {
            // Only a "};" in the first column ends the class; the indented end of a nested type
            // does not.
            current_.clear();
        } else if (!current_.empty() && std::regex_search(line, match, memberLine) &&
                   match[1].matched) {
            // The declaration's own comment wins, and the divider's text is the fallback.
            // Constructors land under "Name.Name", which is where DescriptionOf looks for them.
            Keep(into_, current_ + "." + match[1].str(), comment_.empty() ? run_ : comment_);
        }
    }

    std::map<std::string, std::string>& into_;
    std::map<std::string, std::vector<std::string>>& bases_;
    // comment_ is the comment being gathered, run_ the text of the open divider, current_ the
    // top-level class being read (empty outside one), opening_ the header's first comment.
    std::string comment_, run_, current_, opening_;
    bool opened_ = false, dividerOpen_ = false;
};

// Reads the comment right above each top-level class and above each of its members.
void ReadHeader(const std::filesystem::path& path, std::map<std::string, std::string>& into,
                std::map<std::string, std::vector<std::string>>& bases) {
    std::ifstream in(path);
    HeaderReader reader(into, bases);
    for (std::string line; std::getline(in, line);)
        reader.Line(line);
    // Comes after all lines so that a comment on the class itself has already taken the key; Keep
    // then ignores the opening one.
    reader.End(path.stem().string());
}

}  // namespace

// Replaces the common bases but adds to the descriptions already read. Texts only appear in the
// output if this ran before the Write functions. Keys are unqualified class names, so classes of
// the same name in different namespaces share their entries.
void Registry::ReadDescriptions(const std::filesystem::path& sourceDir,
                                std::vector<std::string> commonBases) {
    commonBases_ = std::move(commonBases);
    // With the error code, a directory that is missing or cannot be read ends the walk without an
    // exception, and the affected classes simply have no text.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(sourceDir, error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".h")
            ReadHeader(it->path(), descriptions_, headerBases_);
    }
}

// Searches from the nearest to the most general: the class, its C++ bases from the headers, the
// same for each registered base, then the common bases. An empty `member` asks for the class's own
// text. The base pointers must have been set by Link.
std::string Registry::DescriptionOf(const ClassDesc& desc, const std::string& member) const {
    auto find = [this](const std::string& key) -> const std::string* {
        const auto it = descriptions_.find(key);
        return it == descriptions_.end() ? nullptr : &it->second;
    };
    for (const ClassDesc* at = &desc; at; at = detail::DescOf(at->base)) {
        const std::string cpp = ShortCppName(*at->cpp);
        // A constructor is described where the C++ class declares its own.
        const std::string name = member == "new" ? cpp : member;
        if (const std::string* text = find(cpp + (name.empty() ? "" : "." + name))) return *text;
        // A class's own text is not inherited: a base's description would be wrong for the derived
        // class.
        if (name.empty()) break;
        // Then the C++ bases that the binding does not show (templates such as a
        // single-instance base), breadth first.
        std::vector<std::string> queue{cpp};
        // Names are queued without a check for repeats, so the limit of 16 is also what ends the
        // search if the bases form a cycle. Indexing stays valid when push_back moves the queue's
        // storage.
        for (std::size_t i = 0; i < queue.size() && i < 16; ++i) {
            const auto it = headerBases_.find(queue[i]);
            if (it == headerBases_.end()) continue;
            for (const std::string& base : it->second) {
                if (const std::string* text = find(base + "." + name)) return *text;
                queue.push_back(base);
            }
        }
    }
    if (member.empty()) return {};
    for (const std::string& base : commonBases_) {
        if (const auto it = descriptions_.find(base + "." + member); it != descriptions_.end())
            return it->second;
    }
    return {};
}

void Registry::Module(ModuleDoc module) {
    modules_.push_back(std::move(module));
}

// ---------------------------------------------------------------------------------------------

void Registry::WriteReference(std::ostream& out) const {
    // Sets the base pointers that the descriptions and the "inherits" text follow. It throws for
    // an unregistered base, and does so before anything has been written.
    Link();
    out << "# Shell script API\n\n"
           "Generated from the shell's binding registry. Every class lives under the root "
           "table `Shell`, by namespace. Engine objects answer `IsNull()`; any other member of "
           "a destroyed engine object raises an error. A call written `Name<T>(type: T)` takes "
           "a class (its table, or its name) and gives back an object of that class.\n\n"
           "## Classes\n";
    // Filled while the classes are written and printed as the last section. Keyed by the printed
    // type, so callbacks with the same text share one row.
    std::map<std::string, Shape> shapes;
    for (const ClassDesc& desc : classes_) {
        out << "\n### " << desc.fullName << "\n\n";
        if (const std::string about = DescriptionOf(desc, {}); !about.empty())
            out << about << "\n\n";
        out << (desc.storage == Storage::Engine  ? "Engine object"
                : desc.storage == Storage::Value ? "Value type (copied when it crosses)"
                                                 : "Object");
        if (desc.base) out << "; inherits every member of " << detail::DescOf(desc.base)->fullName;
        out << ".\n\n| Kind | Member | Description |\n|---|---|---|\n";
        for (const Member& m : desc.members) {
            const std::string user = desc.fullName + "." + m.name;
            const std::string about = Cell(DescriptionOf(desc, m.name));
            if (m.kind == MemberKind::Property || m.kind == MemberKind::StaticProperty) {
                // An instance property is read through an object, a static one through the class
                // table, and the printed expression shows which.
                const std::string owner = m.kind == MemberKind::Property ? "obj" : desc.fullName;
                out << "| " << KindLabel(m.kind) << " | `" << owner << "." << m.name << ": "
                    << Cell(TypeName(m.type)) << "`" << (m.setter ? "" : " (read-only)") << " | "
                    << about << " |\n";
                CollectShapes(*this, m.type, user, shapes);
                continue;
            }
            for (const Overload& given : m.overloads) {
                // A copy, because the operand names filled in below are for this output only.
                // Names beyond the signature's parameters are never read, so a unary operator
                // shows just "a".
                Overload o = given;
                if (m.kind == MemberKind::Operator && o.parameterNames.empty())
                    o.parameterNames = {"a", "b"};
                std::string call;
                switch (m.kind) {
                    case MemberKind::Method:
                        call = "obj:" + m.name;
                        break;
                    case MemberKind::Constructor:
                        call = desc.fullName;
                        break;
                    // Static functions and operators; both kinds of property have already left the
                    // loop above.
                    default:
                        call = desc.fullName + "." + m.name;
                        break;
                }
                // A constructor always gives its object.
                call += GenericMark(o) + "(" + ParameterList(*this, o, true) + ")" +
                        (m.kind == MemberKind::Constructor ? ": " + desc.fullName
                                                           : ResultSuffix(*this, o));
                // The whole call is escaped, since a type in it may contain a '|', as
                // "table|string" does.
                out << "| " << KindLabel(m.kind) << " | `" << Cell(call) << "` | " << about
                    << " |\n";
                // Includes the result, so a function that hands back a callback is listed in the
                // shapes too.
                for (const LuaType& part : o.signature.parts)
                    CollectShapes(*this, part, user, shapes);
            }
        }
    }
    out << "\n## Enumerations\n";
    for (const EnumDesc& desc : enums_) {
        out << "\n### " << desc.fullName << "\n\n| Name | Value |\n|---|---|\n";
        for (const auto& [name, value] : desc.values)
            out << "| " << name << " | " << value << " |\n";
    }
    out << "\n## Native modules\n";
    for (const ModuleDoc& module : modules_) {
        out << "\n### require(\"" << module.name << "\")\n\n"
            << module.description << "\n\n| Member | Description |\n|---|---|\n";
        for (const ModuleDoc::Entry& entry : module.entries)
            out << "| `" << module.name << "." << entry.name << entry.signature << "` | "
                << Cell(entry.description) << " |\n";
    }
    out << "\n## Callback shapes\n\nA script function can be handed to the shell wherever "
           "one of these shapes is expected; it is called on the main thread, and an error in "
           "it is raised in the shell operation that called it. Once the runtime that made it "
           "has closed, the shell lets go of it and never calls it again.\n\n"
           "| Shape | Taken by |\n|---|---|\n";
    for (const auto& [shape, info] : shapes) {
        out << "| `" << Cell(shape) << "` | ";
        bool first = true;
        for (const std::string& user : info.users) {
            out << (first ? "" : ", ") << "`" << user << "`";
            first = false;
        }
        out << " |\n";
    }
}

namespace {

// "--- text" above a declaration, when there is a text.
void Describe(std::ostream& out, const std::string& text) {
    if (!text.empty()) out << "--- " << text << "\n";
}

// ---@return lines: one per result.
void Returns(std::ostream& out, const Registry& registry, const LuaType& result) {
    if (result.kind == Kind::Nil) return;
    // Annotations want a line for each result, whereas ResultSuffix joins them with commas for the
    // one-line "fun(...)" form.
    if (result.kind == Kind::Results) {
        for (const LuaType& part : result.parts)
            out << "---@return " << registry.TypeName(part) << "\n";
        return;
    }
    out << "---@return " << registry.TypeName(result) << "\n";
}

}  // namespace

void Registry::WriteAnnotations(std::ostream& out) const {
    Link();
    out << "---@meta\n-- Generated from the shell's binding registry.\n\nShell = {}\n";
    std::set<std::string> namespaces;
    // Declares each level of a dotted namespace, parents first: "A.B" writes "Shell.A = {}" and
    // then "Shell.A.B = {}". The set keeps a shared parent from being written again, and an empty
    // namespace writes nothing.
    auto declareNamespace = [&](const std::string& ns) {
        std::string path = "Shell";
        std::string_view rest = ns;
        while (!rest.empty()) {
            const auto dot = rest.find('.');
            path += "." + std::string(rest.substr(0, dot));
            if (namespaces.insert(path).second) out << path << " = {}\n";
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
    };
    for (const ClassDesc& desc : classes_)
        declareNamespace(desc.ns);
    // Enumerations may live in namespaces without any class, so theirs are declared as well,
    // before any table is placed inside them.
    for (const EnumDesc& desc : enums_)
        declareNamespace(desc.ns);

    for (const ClassDesc& desc : classes_) {
        out << "\n";
        Describe(out, DescriptionOf(desc, {}));
        out << "---@class " << desc.fullName;
        if (desc.base) out << " : " << detail::DescOf(desc.base)->fullName;
        out << "\n";
        // Members are walked twice. Fields, operators and constructors are annotation lines that
        // belong to the ---@class block, so they must precede the table's assignment; functions
        // are statements and follow it.
        for (const Member& m : desc.members) {
            if (m.kind == MemberKind::Property || m.kind == MemberKind::StaticProperty) {
                out << "---@field " << m.name << " " << TypeName(m.type);
                if (const std::string about = DescriptionOf(desc, m.name); !about.empty())
                    out << " " << about;
                out << "\n";
            }
            if (m.kind == MemberKind::Operator) {
                static const std::map<std::string, std::string> kOperators = {{"__add", "add"},
                                                                              {"__sub", "sub"},
                                                                              {"__mul", "mul"},
                                                                              {"__div", "div"},
                                                                              {"__unm", "unm"}};
                const auto op = kOperators.find(m.name);
                // Metamethods without an entry in the table above are left out of the annotations;
                // the reference still lists them.
                if (op == kOperators.end()) continue;
                for (const Overload& o : m.overloads) {
                    const auto& parts = o.signature.parts;
                    // The annotation describes the class as the left operand, so an overload with
                    // another type there is skipped: {Class, Number, Class} writes nothing, while
                    // {Class, Class, Number} for __mul writes "mul(number)". With only two parts
                    // the operator is unary and has no operand in parentheses.
                    if (parts.size() < 2 || parts[1].id != desc.type) continue;
                    out << "---@operator " << op->second;
                    if (parts.size() > 2) out << "(" << TypeName(parts[2]) << ")";
                    out << ": " << TypeName(parts[0]) << "\n";
                }
            }
            if (m.kind == MemberKind::Constructor) {
                // The class table itself is called to construct an object, so each constructor
                // becomes a call signature of the class instead of a function named "new".
                for (const Overload& o : m.overloads) {
                    out << "---@overload fun(" << ParameterList(*this, o, true)
                        << "): " << desc.fullName << "\n";
                }
            }
        }
        out << desc.fullName << " = {}\n";
        for (const Member& m : desc.members) {
            if (m.kind != MemberKind::Method && m.kind != MemberKind::Static) continue;
            // The first overload becomes the function statement, the others ---@overload lines
            // above it. front() needs at least one overload, which AddOverload provides by adding
            // the member and its overload together.
            const Overload& main = m.overloads.front();
            const std::size_t first = FirstShown(main);
            const auto& parts = main.signature.parts;
            out << "\n";
            Describe(out, DescriptionOf(desc, m.name));
            // T has to be declared before the parameter and result lines that use it.
            if (TakesClass(main)) out << "---@generic " << kGeneric << "\n";
            for (std::size_t i = first; i < parts.size(); ++i)
                out << "---@param " << ParameterName(main, i - first) << " "
                    << TypeName(ParameterType(main, i)) << "\n";
            Returns(out, *this, ResultType(main));
            for (std::size_t k = 1; k < m.overloads.size(); ++k) {
                const Overload& o = m.overloads[k];
                const std::string params = ParameterList(*this, o, true);
                out << "---@overload fun(";
                // An overload is written as a plain function type, so the object that a ":" call
                // passes must be spelled out: "fun(self: Shell.X, n: integer)". The main form
                // below gets it from its ":".
                if (m.kind == MemberKind::Method)
                    out << "self: " << desc.fullName << (params.empty() ? "" : ", ");
                out << params << ")" << ResultSuffix(*this, o) << "\n";
            }
            out << "function " << desc.fullName << (m.kind == MemberKind::Method ? ":" : ".")
                << m.name << "(" << ParameterList(*this, main, false) << ") end\n";
        }
    }
    for (const EnumDesc& desc : enums_) {
        out << "\n---@enum " << desc.fullName << "\n" << desc.fullName << " = {\n";
        for (const auto& [name, value] : desc.values)
            out << "    " << name << " = " << value << ",\n";
        out << "}\n";
    }
    for (const ModuleDoc& module : modules_) {
        // require("name") gives this table: `local json = require("rapidjson")`.
        const std::string type = module.name + "lib";
        out << "\n--- " << module.description << "\n---@class " << type << "\n";
        for (const ModuleDoc::Entry& entry : module.entries) {
            // A signature that starts with "(" marks a function; anything else is a field and
            // belongs in the class block, before the table's line.
            if (entry.signature.empty() || entry.signature.front() != '(')
                out << "---@field " << entry.name << " " << entry.type << " " << entry.description
                    << "\n";
        }
        out << "local " << type << " = {}\n";
        for (const ModuleDoc::Entry& entry : module.entries) {
            if (entry.signature.empty() || entry.signature.front() != '(') continue;
            // The entry's annotations go out as they are, directly before "function", so a
            // non-empty text must end with a newline or the statement would become part of its
            // last comment line.
            out << "\n--- " << entry.description << "\n"
                << entry.annotations << "function " << type << "." << entry.name << entry.parameters
                << " end\n";
        }
    }
}

}  // namespace lua
