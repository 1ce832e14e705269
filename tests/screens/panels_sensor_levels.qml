// The sensor panel of one kind, its levels dialog open.
SensorScene { kind: 5; dialog: "levels"; shotName: "panels_sensor_levels" }
