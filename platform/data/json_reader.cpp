#include "platform/data/json_reader.hpp"

namespace gb {

namespace {

// Builds the document with the library's own builder and keeps the path of the value being read,
// so that an error can name it.
class PathTrackingBuilder {
public:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    PathTrackingBuilder(Json& out, JsonProblem& problem, size_t maxDepth)
        : m_builder(out, false), m_problem(problem), m_maxDepth(maxDepth) {}

    bool null() { return Value(m_builder.null()); }
    bool boolean(bool v) { return Value(m_builder.boolean(v)); }
    bool number_integer(Json::number_integer_t v) { return Value(m_builder.number_integer(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(m_builder.number_unsigned(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value(m_builder.number_float(v, s)); }
    bool string(Json::string_t& v) { return Value(m_builder.string(v)); }
    bool binary(Json::binary_t& v) { return Value(m_builder.binary(v)); }
    bool start_object(size_t n) {
        if (TooDeep()) return false;
        m_frames.push_back({false, {}, 0});
        return m_builder.start_object(n);
    }
    bool key(Json::string_t& k) {
        m_frames.back().key = k;
        return m_builder.key(k);
    }
    bool end_object() {
        m_frames.pop_back();
        return Value(m_builder.end_object());
    }
    bool start_array(size_t n) {
        if (TooDeep()) return false;
        m_frames.push_back({true, {}, 0});
        return m_builder.start_array(n);
    }
    bool end_array() {
        m_frames.pop_back();
        return Value(m_builder.end_array());
    }
    bool parse_error(size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        // 406: a number the lexer read but no double holds ("1e999"); every other id is syntax.
        m_problem.kind = ex.id == 406 ? JsonProblem::Kind::NumberOutOfRange : JsonProblem::Kind::Syntax;
        m_problem.byte = position;
        m_problem.token = lastToken;
        m_problem.what = ex.what();
        m_problem.path.clear();
        for (const Frame& f : m_frames)
            m_problem.path.push_back(f.array ? "[" + std::to_string(f.index) + "]" : "." + f.key);
        return m_builder.parse_error(position, lastToken, ex);
    }

private:
    struct Frame {
        bool array;
        std::string key;
        size_t index;
    };
    // A container is about to open one level below the open ones: refused past the limit.
    bool TooDeep() {
        if (m_frames.size() < m_maxDepth) return false;
        m_problem.kind = JsonProblem::Kind::TooDeep;
        return true;
    }
    // A value is complete: the array around it moves on to its next index.
    bool Value(bool ok) {
        if (!m_frames.empty() && m_frames.back().array) ++m_frames.back().index;
        return ok;
    }

    Builder m_builder;
    JsonProblem& m_problem;
    size_t m_maxDepth;
    std::vector<Frame> m_frames;
};

}  // namespace

bool ParseJson(std::string_view text, Json& out, JsonProblem& problem, size_t maxDepth) {
    PathTrackingBuilder builder(out, problem, maxDepth);
    const bool ok = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true, false);
    if (!ok) out = Json();
    return ok;
}

}  // namespace gb
