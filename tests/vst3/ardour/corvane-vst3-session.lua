-- Run by ardour7-lua: creates a session on the dummy back end, inserts
-- Corvane as VST 3 into a stereo track and prints what Ardour sees: the
-- parameters, the output with the default settings and with the output gain
-- at zero, a program loaded from Ardour's presets with the values Ardour's
-- controls then have, the Tempo control under two tempos of the session's
-- tempo map, and Main Mix after the session is saved and loaded.
-- Arguments: session folder, session name, the label of the program to load.
local dir, name, program, rate = arg[1], arg[2], arg[3], 48000

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy engine did not start")

local session = create_session(dir, name, rate)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "Echo", -1, ARDOUR.TrackMode.Normal, true):front()
local corvane = ARDOUR.LuaAPI.new_plugin(session, "Corvane", ARDOUR.PluginType.VST3, "")
assert(not corvane:isnil(), "Ardour does not know Corvane as VST 3")
assert(track:add_processor_by_index(corvane, 0, nil, true) == 0, "Corvane could not be inserted")

local plugin = corvane:to_insert():plugin(0)
local index = {}
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("parameter %d: %s", j, plugin:parameter_label(j)))
  index[plugin:parameter_label(j)] = j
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

-- The program list is Ardour's factory presets; the controls follow the
-- values the program sets once blocks have run.
local preset = plugin:preset_by_label(program)
assert(preset, "no preset " .. program)
assert(plugin:load_preset(preset), "the preset did not load")
sleep(1)
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("value %s: %.9g", plugin:parameter_label(j), ARDOUR.LuaAPI.get_processor_param(corvane, j, true)))
end

-- Ardour's tempo reaches the effect with every block, and the Tempo value
-- the effect sets from it comes back to Ardour's control.
for _, bpm in ipairs({90, 150}) do
  local map = Temporal.TempoMap.fetch_writable()
  map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
  Temporal.TempoMap.update(map)
  sleep(1)
  print(string.format("tempo %d: %.6f", bpm, ARDOUR.LuaAPI.get_processor_param(corvane, index["Tempo"], true)))
end

ARDOUR.LuaAPI.set_processor_param(corvane, index["Main Mix"], 0.25)
sleep(1)
session:save_state("", false, false, false, false, false)
close_session()

session = load_session(dir, name)
assert(session, "the session did not load again")
local reloaded = session:route_by_name("Echo"):nth_plugin(0)
assert(not reloaded:isnil(), "no plugin after loading")
print(string.format("main mix after loading: %.6f", ARDOUR.LuaAPI.get_processor_param(reloaded, index["Main Mix"], true)))
close_session()
