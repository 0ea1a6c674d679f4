/*
 * Ties the options and conf.ini's STATION to the InfluxDB writers. Both the batch path and the
 * live path check the station first; when it is unfit, nothing is written and the reason names
 * conf.ini's path.
 */
#include "app/influx_output.h"

#include "input/configuration_file.h"
#include "settings/conf_ini_path.h"
#include "settings/influx_station_setting.h"

namespace zk5 {
namespace {

// Why the tags' station cannot tag the lines, as a message; nullopt when it
// can.
std::optional<std::string> StationMessage(const InfluxTags& tags) {
  const std::optional<std::string> problem = StationProblem(tags.station);
  if (!problem) return std::nullopt;
  // The conf.ini path is included so the message points at the file to edit.
  return "STATION in " + ConfIniBesideProgram() + " " + *problem;
}

}  // namespace

InfluxTags InfluxTagsOf(const std::string& source) {
  // conf.ini is read again on each call.
  return {source, InfluxStationFrom(ReadConfigurationFile(ConfIniBesideProgram())).name};
}

InfluxOutputs InfluxOutputsOf(const Options& options) {
  return {options.influx_path, options.influx_url, options.influx_db};
}

std::optional<std::string> LiveInfluxProblem(const LiveInflux& influx) {
  // A station problem is reported before any problem opening the file.
  if (std::optional<std::string> problem = StationMessage(influx.Tags())) return problem;
  return influx.OpenProblem();
}

bool WriteInfluxOutputs(const Options& options, const RecordStore& store, const InfluxTags& tags) {
  // An unfit station stops every output, the file and the server alike.
  if (const std::optional<std::string> problem = StationMessage(tags)) {
    PrintMessage(*problem + ": no InfluxDB lines written");
    return false;
  }
  return WriteInfluxLines(InfluxOutputsOf(options), store, tags, PrintMessage);
}

}  // namespace zk5
