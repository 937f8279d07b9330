-- Run by ardour7-lua: prints where Ardour looks for Linux VST 2 plug-ins,
-- one folder a line.
for folder in ARDOUR.config():get_plugin_path_lxvst():gmatch("[^:]+") do
  print("lxvst folder: " .. folder)
end
