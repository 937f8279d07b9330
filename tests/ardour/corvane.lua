-- Loaded by the ardour7-lua scripts beside it: a session on the dummy back
-- end with one stereo track, "Echo", that holds Corvane, as VST 2 or VST 3.
local corvane = {}

-- Starts the dummy back end with the device's signal at its inputs.
function corvane.start_engine(device, rate)
  AudioEngine:set_backend("None (Dummy)", "", "")
  AudioEngine:set_device_name(device)
  AudioEngine:set_sample_rate(rate)
  AudioEngine:set_buffer_size(512)
  assert(AudioEngine:start(false) == 0, "the dummy engine did not start")
end

-- A new session whose track "Echo" holds the effect as its first plug-in;
-- format is a name of ARDOUR.PluginType, "LXVST" or "VST3". Returns the
-- session, the track, the processor and the plug-in.
function corvane.new_session(dir, name, rate, format)
  local session = create_session(dir, name, rate)
  assert(session, "no session")
  local track = session:new_audio_track(2, 2, nil, 1, "Echo", -1, ARDOUR.TrackMode.Normal, true):front()
  local processor = ARDOUR.LuaAPI.new_plugin(session, "Corvane", ARDOUR.PluginType[format], "")
  assert(not processor:isnil(), "Ardour does not know Corvane as " .. format)
  assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "Corvane could not be inserted")
  return session, track, processor, processor:to_insert():plugin(0)
end

-- Ardour's index of each control, by its label.
function corvane.indices(plugin)
  local index = {}
  for j = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(j)] = j end
  return index
end

-- Loads the program of Ardour's preset list with this label.
function corvane.load_preset(plugin, label)
  local preset = plugin:preset_by_label(label)
  assert(preset, "no preset " .. label)
  assert(plugin:load_preset(preset), "the preset did not load")
end

function corvane.get(processor, index)
  return ARDOUR.LuaAPI.get_processor_param(processor, index, true)
end

return corvane
