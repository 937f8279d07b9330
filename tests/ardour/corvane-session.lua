-- Run by ardour7-lua: creates a session on the dummy back end with Corvane,
-- as VST 2 or VST 3, on a stereo track and prints what Ardour sees: the
-- parameters and the presets, the output with the default settings and with
-- the output gain at zero, a program loaded from Ardour's presets with the
-- values Ardour's controls then have, the Tempo control under two tempos of
-- the session's tempo map, and Main Mix after the session is saved and loaded.
-- Arguments: session folder, session name, plug-in type (LXVST or VST3), the
-- label of the preset to load.
local setup = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "corvane.lua")
local dir, name, format, program, rate = arg[1], arg[2], arg[3], arg[4], 48000

setup.start_engine("Sine Wave", rate)
local session, track, corvane, plugin = setup.new_session(dir, name, rate, format)
local index = setup.indices(plugin)
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("parameter %d: %s", j, plugin:parameter_label(j)))
end
-- Ardour's list of plug-ins holds those of VST 2, not those of VST 3.
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Corvane" and info.type == ARDOUR.PluginType[format] then
    for preset in info:get_presets(false):iter() do print("preset: " .. preset.label) end
  end
end

track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local function level()
  sleep(1)
  track:peak_meter():reset_max()
  sleep(1)
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end
print(string.format("level default: %.1f", level()))
ARDOUR.LuaAPI.set_processor_param(corvane, index["Main Out"], 0)
print(string.format("level silenced: %.1f", level()))

-- The controls follow the values the program sets once blocks have run.
setup.load_preset(plugin, program)
sleep(1)
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("value %s: %.9g", plugin:parameter_label(j), setup.get(corvane, j)))
end

-- Ardour's tempo reaches the effect with every block, and the Tempo value
-- the effect sets from it comes back to Ardour's control.
for _, bpm in ipairs({90, 150}) do
  local map = Temporal.TempoMap.fetch_writable()
  map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
  Temporal.TempoMap.update(map)
  sleep(1)
  print(string.format("tempo %d: %.6f", bpm, setup.get(corvane, index["Tempo"])))
end

ARDOUR.LuaAPI.set_processor_param(corvane, index["Main Mix"], 0.25)
sleep(1)
session:save_state("", false, false, false, false, false)
close_session()

session = load_session(dir, name)
assert(session, "the session did not load again")
local reloaded = session:route_by_name("Echo"):nth_plugin(0)
assert(not reloaded:isnil(), "no plugin after loading")
print(string.format("main mix after loading: %.6f", setup.get(reloaded, index["Main Mix"])))
close_session()
