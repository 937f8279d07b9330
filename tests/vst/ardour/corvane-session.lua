-- Run by ardour7-lua: creates a session on the dummy back end, inserts
-- Corvane into a stereo track, prints what Ardour sees of its parameters and
-- programs, and measures the track's output with Corvane at its default
-- settings and with its output gain at zero.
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
local corvane = ARDOUR.LuaAPI.new_plugin(session, "Corvane", ARDOUR.PluginType.LXVST, "")
assert(not corvane:isnil(), "Ardour does not know Corvane")
assert(track:add_processor_by_index(corvane, 0, nil, true) == 0, "Corvane could not be inserted")

local plugin = corvane:to_insert():plugin(0)
for j = 0, plugin:parameter_count() - 1 do
  print(string.format("parameter %d: %s", j, plugin:parameter_label(j)))
end
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Corvane" then
    for preset in info:get_presets():iter() do
      -- Ardour labels programs "N - name".
      local number, program = preset.label:match("^(%d+) %- (.*)$")
      print(string.format("program %s: %s", number, program))
    end
  end
end

-- The track hears the dummy back end's sine through Corvane.
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local function level()
  sleep(1)
  track:peak_meter():reset_max()
  sleep(1)
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end
print(string.format("level default: %.1f", level()))
ARDOUR.LuaAPI.set_processor_param(corvane, 1, 0) -- Main Out at 0
print(string.format("level silenced: %.1f", level()))

close_session()
