-- Run by ardour7-lua: creates a session on the dummy back end, inserts
-- Corvane as VST 3 into a stereo track, prints the parameters Ardour sees,
-- sets Main Mix and reads it back, and measures the track's output at the
-- default settings and with the output gain at zero.
-- Arguments: session folder, session name.
local dir, name, rate = arg[1], arg[2], 48000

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
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("parameter %d: %s", j, plugin:parameter_label(j)))
end

track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local function level()
  sleep(1)
  track:peak_meter():reset_max()
  sleep(1)
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end
ARDOUR.LuaAPI.set_processor_param(corvane, 2, 0.25) -- Main Mix
local ok, value = ARDOUR.LuaAPI.get_processor_param(corvane, 2, true)
print(string.format("main mix: %.4f", value))
print(string.format("level default: %.1f", level()))
ARDOUR.LuaAPI.set_processor_param(corvane, 1, 0) -- Main Out at 0
print(string.format("level silenced: %.1f", level()))

close_session()
