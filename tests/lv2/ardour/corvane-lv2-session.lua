-- Run by ardour7-lua on the dummy back end. "make": a session with Corvane
-- as an LV2 plug-in in a stereo track, a program loaded from Ardour's preset
-- list, one parameter set after it, the session saved. "check": the same
-- session loaded again. Both print every parameter's value as Ardour holds it.
-- Arguments: session folder, session name, plug-in URI, "make" or "check",
-- and for "make" the preset's label, the parameter's index and its value.
local dir, name, uri, phase = arg[1], arg[2], arg[3], arg[4]
local rate = 48000

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Silence")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy engine did not start")

local corvane
if phase == "make" then
  local label, index, value = arg[5], tonumber(arg[6]), tonumber(arg[7])
  local session = create_session(dir, name, rate)
  assert(session, "no session")
  local track = session:new_audio_track(2, 2, nil, 1, "Echo", -1, ARDOUR.TrackMode.Normal, true):front()
  corvane = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  assert(not corvane:isnil(), "Ardour does not know Corvane as LV2")
  assert(track:add_processor_by_index(corvane, 0, nil, true) == 0, "Corvane could not be inserted")
  local preset
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.unique_id == uri then
      for p in info:get_presets():iter() do
        if p.label == label then preset = p end
      end
    end
  end
  assert(preset, "no preset " .. label)
  assert(corvane:to_insert():plugin(0):load_preset(preset), "the preset did not load")
  ARDOUR.LuaAPI.set_processor_param(corvane, index, value)
  -- A few cycles with the values.
  sleep(1)
  session:save_state("", false, false, false, false, false)
else
  assert(load_session(dir, name), "the session did not load")
  local track = Session:route_by_name("Echo")
  assert(not track:isnil(), "no track")
  corvane = track:nth_plugin(0)
  assert(not corvane:isnil(), "no plug-in in the track")
  sleep(1)
end

local plugin = corvane:to_insert():plugin(0)
print("plug-in: " .. plugin:unique_id())
-- Parameters as Ardour counts them, the control ports in port order; the
-- meters, output ports, are left out.
for j = 0, plugin:parameter_count() - 1 do
  local ok
  local port = plugin:nth_parameter(j, ok)
  if plugin:parameter_is_control(port) and plugin:parameter_is_input(port) then
    print(string.format("value %d %.9g", j, ARDOUR.LuaAPI.get_processor_param(corvane, j, ok)))
  end
end
close_session()
