-- Run by ardour7-lua: creates a session on the dummy back end with Corvane
-- as VST 3 on a MIDI track, sends it control changes straight to the
-- plug-in and prints the values Ardour's controls then have. Ardour turns
-- each control change into a parameter change through the plug-in's MIDI
-- mapping.
-- Arguments: session folder, session name.
local dir, name, rate = arg[1], arg[2], 48000

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_device_name("Sine Wave")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(512)
assert(AudioEngine:start(false) == 0, "the dummy engine did not start")

local session = create_session(dir, name, rate)
assert(session, "no session")
local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local track = session:new_midi_track(midi, stereo, true, ARDOUR.PluginInfo(), nil, nil, 1, "Echo",
                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front()
local corvane = ARDOUR.LuaAPI.new_plugin(session, "Corvane", ARDOUR.PluginType.VST3, "")
assert(not corvane:isnil(), "Ardour does not know Corvane as VST 3")
assert(track:add_processor_by_index(corvane, 0, nil, true) == 0, "Corvane could not be inserted")

local plugin = corvane:to_insert():plugin(0)
local index = {}
for j = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(j)] = j end

local parser = ARDOUR.RawMidiParser()
local function send(status, controller, value)
  for _, byte in ipairs({status, controller, value}) do
    if parser:process_byte(byte) then
      corvane:to_insert():write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
    end
  end
  sleep(1)
end
local function show(what)
  local values = {}
  for _, label in ipairs({"Main Mix", "DlyL Fb", "DlyR Fb", "DlyL FbPan", "DlyR FbPan"}) do
    values[#values + 1] = string.format("%s=%.6f", label, ARDOUR.LuaAPI.get_processor_param(corvane, index[label], true))
  end
  print(what .. ": " .. table.concat(values, " "))
end

sleep(1)
show("defaults")
send(0xB0, 21, 64)
show("cc 21=64")
-- Channel 4: the channel is not looked at. The link on moves both lines.
send(0xB3, 106, 127)
send(0xB3, 23, 127)
send(0xB3, 25, 127)
show("linked cc 23=127 cc 25=127")
send(0xB0, 106, 0)
send(0xB0, 24, 0)
show("unlinked cc 24=0")
close_session()
