-- Run by ardour7-lua: creates a session for ardour7-export on the dummy back
-- end. The tempo map holds one tempo; a stereo track with Corvane records a
-- second of the back end's square wave, which then plays from 1 s to 2 s
-- of a 4 s session (the lead-in is silent, as Ardour fades its output in
-- when the transport starts). Corvane's program is loaded from Ardour's
-- preset list; with an automation frame, a lane sets Main Mix to 1 there.
-- Prints every Corvane control whose value in the saved session differs
-- from the effect's own value, and the saved Tempo control.
-- Arguments: session folder, session name, plug-in type (LXVST or VST3),
-- tempo, the label of the program's preset, and the automation frame or
-- "none".
local setup = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "corvane.lua")
local dir, name, format, bpm, program, mix_frame = arg[1], arg[2], arg[3], tonumber(arg[4]), arg[5], tonumber(arg[6])
local rate, lead_in, length = 48000, 48000, 4 * 48000

setup.start_engine("Square Wave", rate)
local session, track, corvane, plugin = setup.new_session(dir, name, rate, format)
local main_mix = setup.indices(plugin)["Main Mix"]
local map = Temporal.TempoMap.fetch_writable()
map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(map)
setup.load_preset(plugin, program)

local function wait_for(what, condition)
  for _ = 1, 100 do
    if condition() then return end
    sleep(0.1)
  end
  error("timed out waiting for " .. what)
end
track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
wait_for("the transport to roll", function() return session:transport_rolling() end)
sleep(1)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait_for("the transport to stop", function() return not session:transport_rolling() end)
session:disable_record(false, false)
track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)

-- A stop can leave an empty second take behind; the take that holds the
-- recording may begin inside its files, after the capture latency.
local playlist, recorded = track:playlist(), 0
for region in playlist:region_list():iter() do
  if region:length():samples() == 0 then
    playlist:remove_region(region)
  else
    local audio = region:to_audioregion()
    audio:set_fade_in_active(false)
    audio:set_fade_out_active(false)
    region:set_position(Temporal.timepos_t(lead_in))
    print(string.format("region: %d %d %s", region:start():samples(), region:length():samples(),
      region:source(0):name()))
    recorded = recorded + 1
  end
end
assert(recorded == 1, "expected one recorded region, got " .. recorded)
session:locations():session_range_location():set(Temporal.timepos_t(0), Temporal.timepos_t(length))

if mix_frame then
  local list, curve = ARDOUR.LuaAPI.plugin_automation(corvane, main_mix)
  assert(not list:isnil(), "no automation lane for Main Mix")
  local mix = setup.get(corvane, main_mix)
  -- The lane keeps its points in beats: 400 samples lie on the tick grid
  -- at 90 and 150 BPM. Ardour gives this effect whole cycles (it takes
  -- MIDI) with the value at each cycle's start, so on a frame that starts a
  -- cycle the ramp before it is not heard and Main Mix steps to 1 there.
  curve:add(Temporal.timepos_t(0), mix, false, false)
  curve:add(Temporal.timepos_t(mix_frame - 400), mix, false, false)
  curve:add(Temporal.timepos_t(mix_frame), 1, false, false)
  local control = corvane:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, main_mix), false)
  control:set_automation_state(ARDOUR.AutoState.Play)
end

session:save_state("", false, false, false, false, false)

-- Ardour's stored controls against the values the effect holds.
local effect = {}
for j = 0, plugin:parameter_count() - 1 do effect[j] = setup.get(corvane, j) end
local state = assert(io.open(dir .. "/" .. name .. ".ardour")):read("a")
local compared = 0
for line in state:gmatch("<Controllable [^>]*>") do
  local control, value, index = line:match('name="([^"]*)".- value="([^"]*)".- parameter="(%d+)"')
  if index and effect[tonumber(index)] then
    compared = compared + 1
    if control == "Tempo" then print("saved Tempo: " .. value) end
    if math.abs(tonumber(value) - effect[tonumber(index)]) > 1e-6 then
      print(string.format("control differs: %s %s against %.6g", control, value, effect[tonumber(index)]))
    end
  end
end
print("controls compared: " .. compared)
close_session()
