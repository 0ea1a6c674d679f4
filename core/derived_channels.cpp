/*
 * Turns lines of the form name [unit] = expression into derived channels, each "{name}" in an
 * expression standing for a table channel, a solar-cell figure or an earlier derived channel.
 * Parse checks each line and hands it to the Evaluator, which rewrites the names into muparser
 * variables bound to slots it owns, one parser per channel. ValuesOf fills the slots from one
 * record and evaluates the channels in file order; Column evaluates one channel over a range of
 * stored records in muparser's bulk mode.
 */
#include "core/derived_channels.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/iv_figures.h"
#include "core/no_reading.h"
#include "core/quoted_text.h"
#include "core/user_lines.h"

namespace zk5 {
namespace {

// What a "{name}" stands for: a channel of the table, a solar-cell figure
// (its number, core/iv_figures.h) or an earlier derived channel.
struct Input {
  enum class Kind { kChannel, kFigure, kDerived };
  Kind kind = Kind::kChannel;
  int index = 0;

  bool operator==(const Input&) const = default;
};

// The muparser variable that stands for the input in an expression.
std::string VariableOf(const Input& input) {
  // Channel 3 becomes "_c3", figure 2 "_f2" and the first derived channel "_d0", so equal indices
  // of different kinds never share a variable.
  const char* prefix = input.kind == Input::Kind::kChannel ? "_c" : input.kind == Input::Kind::kFigure ? "_f" : "_d";
  return prefix + std::to_string(input.index);
}

std::optional<int> FigureNamed(std::string_view name) {
  for (int number = 0; number < kIvFigureChannelCount; ++number) {
    if (SameNameIgnoringCase(IvFigureChannelOf(number).Name(), name)) return number;
  }
  return std::nullopt;
}

// A name fit for the JSON and CSV outputs as it is: no control byte, quote,
// backslash, field separator, brace or bracket.
bool IsFitName(std::string_view name) {
  // Taken unsigned, every byte from 0x80 up passes; only bytes below 0x20, 0x7F and the listed
  // signs fail.
  return std::none_of(name.begin(), name.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7F || std::string_view("\"\\;{}[]").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A line's name, unit and expression; `problem` says why there are none.
struct LineParts {
  std::string_view name;
  std::string_view unit;
  std::string_view expression;
  std::string problem;
};

LineParts Malformed(std::string problem) {
  LineParts parts;
  parts.problem = std::move(problem);
  return parts;
}

LineParts SplitLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return Malformed("no \"=\"");
  LineParts parts;
  parts.name = Trimmed(line.substr(0, equals));
  parts.expression = Trimmed(line.substr(equals + 1));
  // For "Ptot [mW] = {a} * 2" the name part ends with "]", so the unit is "mW", between the first
  // "[" and the last byte, and the name "Ptot".
  if (parts.name.ends_with(']')) {
    const std::size_t open = parts.name.find('[');
    if (open == std::string_view::npos) return Malformed("a \"]\" without its \"[\"");
    parts.unit = Trimmed(parts.name.substr(open + 1, parts.name.size() - open - 2));
    parts.name = Trimmed(parts.name.substr(0, open));
  }
  if (parts.name.empty()) return Malformed("no name before \"=\"");
  if (!IsFitName(parts.name) || !IsFitName(parts.unit))
    return Malformed(QuotedText(Trimmed(line.substr(0, equals))) +
                     " is not a name and a unit in brackets (no control bytes, quotes, backslashes, \";\", "
                     "braces or further brackets)");
  if (parts.expression.empty()) return Malformed("no expression after \"=\"");
  return parts;
}

// Text of the line as a message names it: control bytes escaped, cut after
// `longest` bytes.
std::string Excerpt(std::string_view text, std::size_t longest = kLongestQuote) {
  // The cut is made before escaping, and "..." is added only when bytes were cut.
  return WithoutControlBytes(text.substr(0, longest)) + (text.size() > longest ? "..." : "");
}

// muparser's message without its position, which counts in the expression
// as rewritten; its variables named as the line names them.
std::string MessageOf(const mu::Parser::exception_type& error,
                      const std::vector<std::pair<std::string, std::string>>& names) {
  std::string message = error.GetMsg();
  // Each phrase found cuts the message to its end, since the position it gives counts in the
  // rewritten expression.
  for (const char* where : {" found at position", " at expression position", " at position"}) {
    const std::size_t at = message.find(where);
    if (at != std::string::npos) message.erase(at);
  }
  // A quoted "_c3" becomes "{bus sys voltage}" when the line wrote that name between the braces.
  for (const auto& [variable, name] : names) {
    const std::string quoted = "\"" + variable + "\"";
    for (std::size_t at = message.find(quoted); at != std::string::npos; at = message.find(quoted, at + 1))
      message.replace(at, quoted.size(), "\"{" + name + "}\"");
  }
  return message;
}

}  // namespace

// The values of one record as muparser's variables, and a parser for each
// derived channel bound to them.
class DerivedChannels::Evaluator {
 public:
  // Takes a line's channel after the channels `known` holds; the problem, or
  // empty.
  std::string Add(const LineParts& parts, const std::vector<DerivedChannel>& known) {
    // Each early return drops the new formula, so a refused line adds no parser and no derived
    // slot.
    if (std::string taken = NameTaken(parts.name, known); !taken.empty()) return taken;
    auto formula = std::make_unique<Formula>();
    std::string expression;
    if (std::string problem = Rewrite(parts.expression, known, *formula, expression); !problem.empty()) return problem;
    try {
      // The trial Eval makes muparser parse the expression, so its errors are reported for this
      // line; "{a}, {b}" parses but gives two results.
      formula->parser.SetExpr(expression);
      formula->parser.Eval();
      if (formula->parser.GetNumResults() != 1) return "more than one expression (a \",\" outside a function)";
    } catch (const mu::Parser::exception_type& error) {
      return "the expression is not understood: " + Excerpt(MessageOf(error, formula->names), 2 * kLongestQuote);
    }
    formula->expression = std::move(expression);
    formulas_.push_back(std::move(formula));
    // Derived slots and formulas grow together and Parse adds the known channel after this
    // succeeds, so index d names the same channel in derived_, formulas_ and `known`.
    derived_.push_back({});
    return {};
  }

  std::vector<std::optional<double>> ValuesOf(const TelemetryRecord& record) {
    for (int c = 0; c < kChannelCount; ++c) {
      const double value = record.values[static_cast<std::size_t>(c)];
      channels_[static_cast<std::size_t>(c)] = {value, !IsNoReading(c, value)};
    }
    // Figures are worked out only when some formula names one.
    if (uses_figures_) TakeFigures(record);
    std::vector<std::optional<double>> values;
    values.reserve(formulas_.size());
    for (std::size_t d = 0; d < formulas_.size(); ++d) {
      // A formula names only earlier derived channels, so the derived slots it reads already hold
      // this record's results.
      derived_[d] = Evaluate(*formulas_[d]);
      values.push_back(derived_[d].present ? std::optional<double>(derived_[d].value) : std::nullopt);
    }
    return values;
  }

  // muparser's bulk mode: each variable stands for the column of its input,
  // and the formula is evaluated for every record in one call. A record
  // whose inputs miss a value, or whose result is not finite, has none.
  std::vector<double> Column(std::size_t d, const RecordStore& store, int first, int last) {
    const Formula& formula = *formulas_[d];
    const int count = std::max(last - first + 1, 0);
    std::vector<double> values(static_cast<std::size_t>(count), kNoValue);
    if (values.empty()) return values;
    std::vector<std::vector<double>> inputs;
    // The parser below keeps each column's address, so every column is built first and lives
    // through the Eval; a derived input is computed by Column itself.
    for (const Input& input : formula.inputs) inputs.push_back(InputColumn(input, store, first, last));
    try {
      // A fresh parser leaves the formula's own parser bound to the single-record slots.
      mu::Parser parser;
      for (std::size_t i = 0; i < inputs.size(); ++i) parser.DefineVar(formula.names[i].first, inputs[i].data());
      parser.SetExpr(formula.expression);
      parser.Eval(values.data(), count);
    } catch (const mu::Parser::exception_type&) {
      std::fill(values.begin(), values.end(), kNoValue);
      return values;
    }
    for (double& value : values) {
      if (!std::isfinite(value)) value = kNoValue;
    }
    // A record with a missing input loses its result even when muparser gave a finite one, as "{a}
    // > 0" does for a NaN a.
    for (const std::vector<double>& input : inputs) {
      for (std::size_t r = 0; r < values.size(); ++r) {
        if (std::isnan(input[r])) values[r] = kNoValue;
      }
    }
    return values;
  }

 private:
  // A variable's value and whether there is one; muparser reads `value`.
  struct Slot {
    double value = 0;
    bool present = false;
  };

  static constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

  struct Formula {
    mu::Parser parser;
    std::string expression;  // with the variables in place of the names
    std::vector<Input> inputs;
    // One pair per entry of `inputs`, in the same order, which Column relies on to bind each input
    // column.
    std::vector<std::pair<std::string, std::string>> names;  // variable and the name it stands for
  };

  std::string NameTaken(std::string_view name, const std::vector<DerivedChannel>& known) const {
    // Refused so that a later "{name}" never resolves to a channel or figure where a derived
    // channel was meant.
    if (ChannelNamed(name)) return QuotedText(name) + " is the name of a channel";
    if (FigureNamed(name)) return QuotedText(name) + " is the name of a solar-cell figure";
    if (std::any_of(known.begin(), known.end(),
                    [name](const DerivedChannel& channel) { return SameNameIgnoringCase(channel.name, name); }))
      return QuotedText(name) + " is the name of an earlier derived channel";
    return {};
  }

  std::optional<Input> InputNamed(std::string_view name, const std::vector<DerivedChannel>& known) const {
    // Channels are tried first, then figures, then derived channels, whose index is their position
    // among the earlier lines.
    if (const std::optional<int> channel = ChannelNamed(name)) return Input{Input::Kind::kChannel, *channel};
    if (const std::optional<int> figure = FigureNamed(name)) return Input{Input::Kind::kFigure, *figure};
    const auto derived = std::find_if(known.begin(), known.end(), [name](const DerivedChannel& channel) {
      return SameNameIgnoringCase(channel.name, name);
    });
    if (derived != known.end()) return Input{Input::Kind::kDerived, static_cast<int>(derived - known.begin())};
    return std::nullopt;
  }

  // The expression with each "{name}" replaced by its variable, which the
  // formula's parser is given; the problem, or empty.
  std::string Rewrite(std::string_view text, const std::vector<DerivedChannel>& known, Formula& formula,
                      std::string& expression) {
    // For "{OBC temp}*2" the loop copies nothing, puts " _c5 " in place of the name, then copies
    // "*2".
    while (!text.empty()) {
      // A "}" met before any "{", or a "{" whose "}" comes after another "{", is refused.
      const std::size_t brace = text.find_first_of("{}");
      expression += text.substr(0, brace);
      if (brace == std::string_view::npos) break;
      if (text[brace] == '}') return "a \"}\" without its \"{\"";
      const std::size_t close = text.find('}', brace);
      const std::size_t next_open = text.find('{', brace + 1);
      if (close == std::string_view::npos || next_open < close) return "a \"{\" without its \"}\"";
      const std::string_view name = Trimmed(text.substr(brace + 1, close - brace - 1));
      const std::optional<Input> input = InputNamed(name, known);
      if (!input) return "unknown channel {" + Excerpt(name) + "}";
      const std::string variable = VariableOf(*input);
      if (std::find(formula.inputs.begin(), formula.inputs.end(), *input) == formula.inputs.end()) {
        // The parser keeps the slot's address and reads it at each Eval; `names` keeps the text
        // between the braces for messages.
        formula.parser.DefineVar(variable, &SlotOf(*input).value);
        formula.inputs.push_back(*input);
        formula.names.emplace_back(variable, std::string(name));
        uses_figures_ = uses_figures_ || input->kind == Input::Kind::kFigure;
      }
      // Spaces keep a variable apart from its neighbours: "{a}{b}" gives two variables, a parse
      // error, not one merged name.
      expression += ' ' + variable + ' ';
      text.remove_prefix(close + 1);
    }
    return {};
  }

  Slot& SlotOf(const Input& input) {
    switch (input.kind) {
      case Input::Kind::kChannel:
        return channels_[static_cast<std::size_t>(input.index)];
      case Input::Kind::kFigure:
        return figures_[static_cast<std::size_t>(input.index)];
      case Input::Kind::kDerived:
        break;
    }
    return derived_[static_cast<std::size_t>(input.index)];
  }

  // An input's value in records `first` to `last`, NaN where a record has none.
  std::vector<double> InputColumn(const Input& input, const RecordStore& store, int first, int last) {
    switch (input.kind) {
      case Input::Kind::kChannel: {
        std::vector<double> column = store.ChannelColumn(input.index, first, last);
        for (double& value : column) {
          if (IsNoReading(input.index, value)) value = kNoValue;
        }
        return column;
      }
      case Input::Kind::kFigure:
        return store.FigureColumn(input.index, first, last);
      case Input::Kind::kDerived:
        break;
    }
    // A derived input is computed over the same range by its own formula, recursing through its
    // own derived inputs.
    return Column(static_cast<std::size_t>(input.index), store, first, last);
  }

  void TakeFigures(const TelemetryRecord& record) {
    const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(record);
    for (int number = 0; number < kIvFigureChannelCount; ++number) {
      const IvFigureChannel channel = IvFigureChannelOf(number);
      const std::optional<double> figure = figures[static_cast<std::size_t>(channel.panel)].Of(channel.kind.figure);
      figures_[static_cast<std::size_t>(number)] = {figure.value_or(0), figure.has_value()};
    }
  }

  Slot Evaluate(const Formula& formula) {
    for (const Input& input : formula.inputs) {
      // An absent input gives no value without running the parser.
      if (!SlotOf(input).present) return {};
    }
    try {
      const double value = formula.parser.Eval();
      // An infinite or NaN result, as from 1/0, counts as no value.
      return {value, std::isfinite(value)};
    } catch (const mu::Parser::exception_type&) {
      return {};
    }
  }

  // muparser keeps the addresses of the slots: none of them ever moves.
  std::array<Slot, kChannelCount> channels_{};
  std::array<Slot, kIvFigureChannelCount> figures_{};
  // A deque, because push_back keeps earlier elements in place, and the parsers hold their
  // addresses.
  std::deque<Slot> derived_;
  bool uses_figures_ = false;
  std::vector<std::unique_ptr<Formula>> formulas_;
};

// On the heap, the evaluator does not move when a DerivedChannels is moved, so the slot addresses
// the parsers hold stay valid.
DerivedChannels::DerivedChannels() : evaluator_(std::make_unique<Evaluator>()) {}
DerivedChannels::DerivedChannels(DerivedChannels&&) noexcept = default;
DerivedChannels& DerivedChannels::operator=(DerivedChannels&&) noexcept = default;
DerivedChannels::~DerivedChannels() = default;

DerivedChannels DerivedChannels::Parse(std::string_view text, std::vector<std::string>& problems) {
  DerivedChannels derived;
  ForEachLine(text, [&](int number, std::string_view line) {
    line = Trimmed(line);
    // Blank lines and lines starting with "#" or ";" are skipped without a problem.
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    const LineParts parts = SplitLine(line);
    // `channels_` holds only earlier lines, so a line naming its own channel, like "{x}" in the
    // line for x, gets an unknown channel.
    std::string problem = parts.problem.empty() ? derived.evaluator_->Add(parts, derived.channels_) : parts.problem;
    if (!problem.empty()) {
      problems.push_back("line " + std::to_string(number) + ": " + problem);
      return;
    }
    // The stored expression is the line's text with its "{name}"s, not the rewritten one.
    derived.channels_.push_back({std::string(parts.name), std::string(parts.unit), std::string(parts.expression)});
  });
  return derived;
}

std::vector<std::optional<double>> DerivedChannels::ValuesOf(const TelemetryRecord& record) {
  return evaluator_->ValuesOf(record);
}

std::vector<double> DerivedChannels::Column(int derived, const RecordStore& store, int first, int last) {
  return evaluator_->Column(static_cast<std::size_t>(derived), store, first, last);
}

std::optional<DerivedChannels> ReadDerivedFile(const std::string& path, std::vector<std::string>& problems) {
  // A file that cannot be opened gives nullopt; its lines' problems are appended to `problems`,
  // which is not cleared.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DerivedChannels::Parse(text, problems);
}

}  // namespace zk5
