-- Run by ardour7-lua around a run of Ardour's editor: "new" creates a session
-- on the dummy back end whose track holds Corvane, as VST 2 or VST 3, with
-- Main Mix at its default; "read" loads it again and prints Main Mix as the
-- plug-in holds it.
-- Arguments: session folder, session name, plug-in type (LXVST or VST3),
-- "new" or "read".
local setup = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "corvane.lua")
local dir, name, format, step, rate = arg[1], arg[2], arg[3], arg[4], 48000

setup.start_engine("Silence", rate)
if step == "new" then
  local session = setup.new_session(dir, name, rate, format)
  session:save_state("", false, false, false, false, false)
else
  local session = load_session(dir, name)
  assert(session, "the session did not load")
  local corvane = session:route_by_name("Echo"):nth_plugin(0)
  assert(not corvane:isnil(), "no plugin after loading")
  local index = setup.indices(corvane:to_insert():plugin(0))
  print(string.format("main mix: %.6f", setup.get(corvane, index["Main Mix"])))
end
close_session()
